#include <cmath>

#include <QPainter>

#include "app/capture/render/ScreenshotRenderer.h"
#include "app/capture/session/ScreenshotCaptureController.h"
#include "app/state/AppState.h"

namespace tavrilune {

namespace {

constexpr const char* kNoMosaicPreviewText = "无法生成马赛克预览。";

} // namespace

void ScreenshotCaptureController::persistSessionStyle() {
    const auto appState = state();
    if (!appState) {
        return;
    }
    const ScreenshotStyle style = currentSessionStyle();
    appState->updateSettings([&style](AppSettings& settings) { settings.screenshotStyle = style; });
}

void ScreenshotCaptureController::rememberToolSizes() {
    if (!toolSizeDisplayKey_) {
        return;
    }
    toolSizesByDisplay_[*toolSizeDisplayKey_] = ScreenshotToolSizes::make(strokeWidthNormalized_, textFontNormalized_);
}

void ScreenshotCaptureController::updateSessionCornerRadius(double radius) {
    liveCornerRadius_ = sessionCornerRadiusRange.clamp(radius);
    Q_EMIT styleChanged();
    persistSessionStyle();
}

void ScreenshotCaptureController::updateSessionContentPadding(double padding) {
    liveContentPadding_ = ScreenshotStyle::contentPaddingRange.clamp(padding);
    Q_EMIT styleChanged();
    persistSessionStyle();
}

void ScreenshotCaptureController::updateStrokeWidth(double width) {
    strokeWidthNormalized_ = ScreenshotStyle::strokeWidthRange.clamp(width);
    rememberToolSizes();
    Q_EMIT styleChanged();
    persistSessionStyle();
}

// An open draft takes the new size at once; it is measured again only when committed.
void ScreenshotCaptureController::updateTextFontSize(double size) {
    textFontNormalized_ = ScreenshotStyle::textFontRange.clamp(size);
    if (textDraft_) {
        TextDraft draft = *textDraft_;
        draft.fontSizeNormalized = textFontNormalized_;
        setTextDraft(std::move(draft));
    }
    rememberToolSizes();
    Q_EMIT styleChanged();
    persistSessionStyle();
}

void ScreenshotCaptureController::updateRectangleCornerRadius(double radius) {
    rectangleCornerRadius_ = ScreenshotStyle::rectangleCornerRadiusRange.clamp(radius);
    Q_EMIT styleChanged();
    persistSessionStyle();
}

void ScreenshotCaptureController::updateMosaicBlockSize(double size) {
    const double blockSize = ScreenshotStyle::mosaicBlockSizeRange.clamp(size);
    std::optional<QImage> preview = makeMosaicPreview(blockSize);
    if (!preview) {
        setStatusMessage(kNoMosaicPreviewText);
        return;
    }
    mosaicBlockSize_ = blockSize;
    Q_EMIT styleChanged();
    setMosaicPreviewImage(std::move(preview));
    persistSessionStyle();
}

void ScreenshotCaptureController::selectAnnotationTool(ScreenshotAnnotationKind tool) {
    if (!commitTextDraft()) {
        return;
    }
    if (recognition_->presented()) {
        closeOCR();
    }
    if (tool == ScreenshotAnnotationKind::mosaic && !mosaicPreviewImage_) {
        std::optional<QImage> preview = makeMosaicPreview(mosaicBlockSize_);
        if (!preview) {
            setStatusMessage(kNoMosaicPreviewText);
            return;
        }
        setMosaicPreviewImage(std::move(preview));
    }
    setAnnotationTool(tool);
    if (tool != rememberedAnnotationTool_) {
        rememberedAnnotationTool_ = tool;
        persistSessionStyle();
    }
}

void ScreenshotCaptureController::selectAnnotationTool(const QString& tool) {
    if (const auto kind = fromRawValue<ScreenshotAnnotationKind>(tool.toStdString())) {
        selectAnnotationTool(*kind);
    }
}

// A session starts on the remembered tool, or on the style's default one; a mosaic tool
// that cannot show its pixels gives way to the rectangle without a word.
void ScreenshotCaptureController::restoreAnnotationTool() {
    const ScreenshotAnnotationKind tool = currentSessionStyle().startingAnnotationTool();
    if (tool == ScreenshotAnnotationKind::mosaic && !mosaicPreviewImage_) {
        std::optional<QImage> preview = makeMosaicPreview(mosaicBlockSize_);
        if (!preview) {
            setAnnotationTool(ScreenshotAnnotationKind::rectangle);
            return;
        }
        setMosaicPreviewImage(std::move(preview));
    }
    setAnnotationTool(tool);
}

void ScreenshotCaptureController::updateAnnotationColor(const ScreenshotAnnotationColor& color) {
    // Re-edited text goes back into its annotation, which the selection rule then
    // recolours; new text only changes colour.
    if (textDraft_ && textDraft_->annotationID && !commitTextDraft()) {
        return;
    }
    annotationColor_ = color;
    if (!color.isPreset()) {
        customAnnotationColor_ = color;
    }
    Q_EMIT styleChanged();
    persistSessionStyle();
    if (textDraft_) {
        TextDraft draft = *textDraft_;
        draft.color = color;
        setTextDraft(std::move(draft));
        return;
    }
    if (phase_ != CaptureInteractionState::annotating) {
        return;
    }
    const auto index = ScreenshotAnnotationRecolor::targetIndex(annotations_, selectedAnnotationID_, color);
    if (!index) {
        return;
    }
    recordUndoCheckpoint();
    std::vector<ScreenshotAnnotation> next = annotations_;
    next[*index].color = color;
    setAnnotations(std::move(next));
    persistActiveRegionState();
}

void ScreenshotCaptureController::updateAnnotationColor(const QString& color) {
    if (const auto parsed = ScreenshotAnnotationColor::fromString(color.toStdString())) {
        updateAnnotationColor(*parsed);
    }
}

std::vector<ScreenshotAnnotationColor> ScreenshotCaptureController::annotationColorSwatches() const {
    const auto& presets = ScreenshotAnnotationColor::presets();
    std::vector<ScreenshotAnnotationColor> swatches(presets.begin(), presets.end());
    if (customAnnotationColor_ && !customAnnotationColor_->isPreset()) {
        swatches.push_back(*customAnnotationColor_);
    }
    return swatches;
}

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
