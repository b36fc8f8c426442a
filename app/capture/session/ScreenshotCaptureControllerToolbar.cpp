#include "app/capture/session/ScreenshotCaptureController.h"

namespace tavrilune {

void ScreenshotCaptureController::beginScrollingCapture() {}

} // namespace tavrilune
