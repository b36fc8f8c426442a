#include <utility>

#include "app/capture/session/ScreenshotCaptureController.h"

namespace tavrilune {

std::optional<ScreenshotRenderSnapshot> ScreenshotCaptureController::currentRenderSnapshot(
    std::optional<ScreenshotStyle> style) const {
    if (!screenImage_ || !selection_->rect()) {
        return std::nullopt;
    }
    ScreenshotRenderSnapshot snapshot{*screenImage_, screenFrame_, *selection_->rect(), annotations_,
                                      style ? std::move(*style) : currentSessionStyle()};
    if (draftAnnotation_) {
        snapshot.annotations.push_back(*draftAnnotation_);
    }
    if (isLongImageSession_) {
        // The whole stitched image at one point a pixel, not the part on screen.
        const ScreenshotRect whole{0, 0, static_cast<double>(screenImage_->width()),
                                   static_cast<double>(screenImage_->height())};
        snapshot.screenFrame = whole;
        snapshot.selection = whole;
    }
    return snapshot;
}

// The export reaches the session only through these.
ScreenshotExport::Session ScreenshotCaptureController::exportSession() {
    return {
        [this] { return commitTextDraft(); },
        [this](std::optional<ScreenshotStyle> style) { return currentRenderSnapshot(std::move(style)); },
        [this] { return selection_->rect(); },
        [this] { return currentSessionStyle(); },
        [this] { return phase_; },
        [this](CaptureInteractionState phase) { setPhase(phase); },
        [this](std::string message) { setStatusMessage(std::move(message)); },
        [this] { persistSessionStyle(); },
        [this] { tearDownSession(); },
        [this] { return panelOpen_; },
    };
}

} // namespace tavrilune
