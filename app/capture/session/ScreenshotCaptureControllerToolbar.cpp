#include "app/capture/session/ScreenshotCaptureController.h"

namespace tavrilune {

void ScreenshotCaptureController::openRecordPopover() {}

void ScreenshotCaptureController::beginScrollingCapture() {}

void ScreenshotCaptureController::setShowRecordPopover(bool shown) {
    if (showRecordPopover_ != shown) {
        showRecordPopover_ = shown;
        Q_EMIT recordPopoverChanged();
    }
}

} // namespace tavrilune
