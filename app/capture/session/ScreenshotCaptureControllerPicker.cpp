#include <QColor>

#include "app/capture/session/ScreenshotCaptureController.h"
#include "app/capture/session/ScreenshotColorSampler.h"
#include "app/state/AppState.h"
#include "core/capture/PickedColorFormatting.h"

namespace tavrilune {

void ScreenshotCaptureController::toggleColorPicker() {
    if (phase_ != CaptureInteractionState::annotating) {
        return;
    }
    if (isPickingColor_) {
        stopColorPicker(false);
        return;
    }
    beginColorPicker();
}

void ScreenshotCaptureController::beginColorPicker() {
    if (phase_ != CaptureInteractionState::annotating || !document_->commitTextDraft()) {
        return;
    }
    closeOCR();
    recording_->setPopoverShown(false);
    hideRecordSettingsPanel();
    setPickingColor(true);
    dragSession_.reset();
    document_->setDraftAnnotation(std::nullopt);
    setDraggingMove(false);
    setHoverTarget({});
    const auto appState = state();
    pickedFormat_ = appState ? appState->settings().pickedColorFormat : PickedColorFormat::hex;
    const PanelPoint pointer = deps_.desktop->pointerLocation();
    pickPointerLocation_ = {pointer.x, pointer.y};
    updatePickedPreview(pickPointerLocation_);
    applyCursor(hoverTarget_, false);
}

void ScreenshotCaptureController::stopColorPicker(bool copy) {
    if (!isPickingColor_) {
        return;
    }
    if (const auto text = pickedColorDisplayString(); copy && text) {
        copyText(*text, "已复制 " + *text);
    }
    clearColorPick();
    applyCursor(hoverTarget_, false);
}

void ScreenshotCaptureController::cyclePickedColorFormat() {
    if (!isPickingColor_) {
        return;
    }
    pickedFormat_ = next(pickedFormat_);
    Q_EMIT pickedPreviewChanged();
    if (const auto appState = state()) {
        const PickedColorFormat format = pickedFormat_;
        appState->updateSettings([format](AppSettings& settings) { settings.pickedColorFormat = format; });
    }
}

// In a long-image session the frozen image is the stitched one, shown in the selection.
void ScreenshotCaptureController::updatePickedPreview(Point point) {
    PickedColorSampling::Preview preview;
    if (screenImage_) {
        if (!colorSampler_ || colorSampler_->image().cacheKey() != screenImage_->cacheKey()) {
            colorSampler_ = std::make_unique<ScreenshotColorSampler>(*screenImage_);
        }
        ScreenshotRect frame = screenFrame_;
        if (isLongImageSession_ && selection_->rect()) {
            frame = {selection_->rect()->minX(), selection_->rect()->minY(), selection_->rect()->width,
                     selection_->rect()->height};
        }
        preview = colorSampler_->preview(frame, point);
    }
    pickedPreview_ = preview.color;
    pickLoupePixels_ = std::move(preview.loupePixels);
    Q_EMIT pickedPreviewChanged();
}

void ScreenshotCaptureController::clearColorPick() {
    setPickingColor(false);
    if (pickedPreview_ || !pickLoupePixels_.empty()) {
        pickedPreview_.reset();
        pickLoupePixels_.clear();
        Q_EMIT pickedPreviewChanged();
    }
}

std::optional<std::string> ScreenshotCaptureController::pickedColorDisplayString() const {
    if (!pickedPreview_) {
        return std::nullopt;
    }
    return PickedColorFormatting::string(*pickedPreview_, pickedFormat_);
}

QVariant ScreenshotCaptureController::pickedPreviewColorValue() const {
    if (!pickedPreview_) {
        return {};
    }
    return QColor(int(pickedPreview_->r), int(pickedPreview_->g), int(pickedPreview_->b));
}

QString ScreenshotCaptureController::pickedColorDisplayText() const {
    const auto text = pickedColorDisplayString();
    return text ? QString::fromStdString(*text) : QString();
}

} // namespace tavrilune
