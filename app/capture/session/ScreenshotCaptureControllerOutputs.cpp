#include <cmath>
#include <utility>

#include <QPainter>

#include "app/capture/render/ScreenshotRenderer.h"
#include "app/capture/session/ScreenshotCaptureController.h"
#include "app/state/AppState.h"

namespace tavrilune {

std::optional<ScreenshotRenderSnapshot> ScreenshotCaptureController::currentRenderSnapshot(
    std::optional<ScreenshotStyle> style) const {
    if (!screenImage_ || !selection_->rect()) {
        return std::nullopt;
    }
    ScreenshotRenderSnapshot snapshot{*screenImage_, screenFrame_, *selection_->rect(), document_->annotations(),
                                      style ? std::move(*style) : currentSessionStyle()};
    if (const auto& draft = document_->draftAnnotation()) {
        snapshot.annotations.push_back(*draft);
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

ScreenshotStyle ScreenshotCaptureController::settingsScreenshotStyle() const {
    const auto appState = state();
    return appState ? appState->settings().screenshotStyle : ScreenshotStyle::defaults();
}

bool ScreenshotCaptureController::commitTextDraft() { return document_->commitTextDraft(); }

bool ScreenshotCaptureController::hasMarkedText() const { return deps_.textInput && deps_.textInput->hasMarkedText(); }

bool ScreenshotCaptureController::isOCRPresented() const { return recognition_->presented(); }

void ScreenshotCaptureController::persistSessionStyle() {
    const auto appState = state();
    if (!appState) {
        return;
    }
    const ScreenshotStyle style = currentSessionStyle();
    appState->updateSettings([&style](AppSettings& settings) { settings.screenshotStyle = style; });
}

ScreenshotStyle ScreenshotCaptureController::currentSessionStyle() const { return document_->style(); }

// The session image pixelated once for the whole screen, so that the overlay paints
// every mosaic by masking one image. In a long-image session the long image is shown in
// the selection, and so is its pixelated copy.
std::optional<QImage> ScreenshotCaptureController::makeMosaicPreview(double blockSize) const {
    if (!screenImage_ || !(screenFrame_.width > 0) || !(screenFrame_.height > 0)) {
        return std::nullopt;
    }
    if (!isLongImageSession_ || !selection_->rect()) {
        QImage sample =
            ScreenshotRenderer::makeMosaicSample(*screenImage_, screenFrame_.width, screenFrame_.height, blockSize);
        return sample.isNull() ? std::nullopt : std::optional(std::move(sample));
    }
    const ScreenshotRect selection = selection_->rect()->standardized();
    const QImage sample =
        ScreenshotRenderer::makeMosaicSample(*screenImage_, selection.width, selection.height, blockSize);
    if (sample.isNull()) {
        return std::nullopt;
    }
    QImage preview(static_cast<int>(std::ceil(screenFrame_.width)), static_cast<int>(std::ceil(screenFrame_.height)),
                   QImage::Format_ARGB32_Premultiplied);
    if (preview.isNull()) {
        return std::nullopt;
    }
    preview.fill(Qt::transparent);
    // Desktop y grows upward and image rows downward.
    const QRectF target(selection.minX() - screenFrame_.minX(),
                        screenFrame_.height - (selection.minY() - screenFrame_.minY()) - selection.height,
                        selection.width, selection.height);
    QPainter painter(&preview);
    painter.drawImage(target, sample);
    return preview;
}

} // namespace tavrilune
