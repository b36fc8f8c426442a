#include "app/capture/session/ScreenshotCaptureController.h"

namespace tavrilune {

void ScreenshotCaptureController::openRecordPopover() {}

void ScreenshotCaptureController::beginScrollingCapture() {}

} // namespace tavrilune
