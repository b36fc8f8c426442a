#include <algorithm>

#include "app/capture/render/ScreenshotTextLayout.h"
#include "app/capture/session/CaptureSelectionSpace.h"
#include "app/capture/session/ScreenshotCaptureController.h"
#include "core/capture/ScreenshotToolbarLayout.h"

namespace tavrilune {

namespace {

constexpr const char* kTextDoesNotFitText = "文字超出截图范围，请缩小字号或减少内容。";
constexpr const char* kPasteTextOnlyText = "文字标注只能粘贴文本";

// The box of a text annotation in points of a selection `width` × `height`, y down,
// measured as the export lays the text out.
QRectF textBox(const QString& text, std::optional<std::int64_t> sequenceNumber, double fontFraction, double anchorX,
               double anchorY, double width, double height) {
    const double fontSize = ScreenshotTextFieldLayout::fontSize(width, height, fontFraction);
    return ScreenshotTextLayout::frame(text, sequenceNumber, fontSize, QPointF(width * anchorX, height * anchorY),
                                       QSizeF(width, height), false);
}

void placeInBox(ScreenshotAnnotation& annotation, const QRectF& box, double width, double height) {
    annotation.startX = box.left() / width;
    annotation.startY = box.top() / height;
    annotation.endX = box.right() / width;
    annotation.endY = box.bottom() / height;
}

} // namespace

void ScreenshotCaptureController::beginTextDraft(Point point) {
    const ScreenshotPoint anchor = SelectionSpace(*selection_->rect()).normalized(point);
    TextDraft draft;
    draft.id = newID();
    draft.anchorX = std::clamp(anchor.x, 0.0, 1.0);
    draft.anchorY = std::clamp(anchor.y, 0.0, 1.0);
    draft.color = annotationColor_;
    if (numberedTextEnabled_) {
        draft.sequenceNumber = ScreenshotAnnotationNumbering::nextNumber(annotations_);
    }
    draft.fontSizeNormalized = textFontNormalized_;
    setTextDraft(std::move(draft));
}

// Opening a text again switches to the text tool without making it the remembered one.
void ScreenshotCaptureController::beginTextEdit(const ScreenshotAnnotation& annotation) {
    if (annotation.kind != ScreenshotAnnotationKind::text) {
        return;
    }
    closeOCR();
    setAnnotationTool(ScreenshotAnnotationKind::text);
    dragSession_.reset();
    setDraftAnnotation(std::nullopt);
    setDraggingMove(false);
    setSelectedAnnotationID(annotation.id);
    setTextDraft(TextDraft{newID(), annotation.id, annotation.startX, annotation.startY, annotation.text,
                           annotation.color, annotation.sequenceNumber, annotation.lineWidthNormalized});
}

void ScreenshotCaptureController::updateTextDraft(const QString& text) {
    if (!textDraft_) {
        return;
    }
    TextDraft draft = *textDraft_;
    draft.text = text.toStdString();
    setTextDraft(std::move(draft));
}

bool ScreenshotCaptureController::commitTextDraft() {
    if (!textDraft_) {
        return true;
    }
    // The input method still holds text the user has not typed yet.
    if (deps_.textInput && deps_.textInput->hasMarkedText()) {
        return false;
    }
    if (phase_ != CaptureInteractionState::annotating || !selection_->rect()) {
        setTextDraft(std::nullopt);
        return true;
    }
    const TextDraft draft = *textDraft_;
    const QString trimmed = QString::fromStdString(draft.text).trimmed();
    if (trimmed.isEmpty()) {
        setTextDraft(std::nullopt);
        return true;
    }
    const double width = selection_->rect()->width;
    const double height = selection_->rect()->height;
    const QRectF box =
        textBox(trimmed, draft.sequenceNumber, draft.fontSizeNormalized, draft.anchorX, draft.anchorY, width, height);
    if (box.right() + textRightMargin > width || box.bottom() + textBottomMargin > height) {
        setStatusMessage(kTextDoesNotFitText);
        return false;
    }
    setStatusMessage(std::nullopt);
    setTextDraft(std::nullopt);

    if (!draft.annotationID) {
        ScreenshotAnnotation text;
        text.id = newID();
        text.kind = ScreenshotAnnotationKind::text;
        placeInBox(text, box, width, height);
        text.lineWidthNormalized = draft.fontSizeNormalized;
        text.text = trimmed.toStdString();
        text.color = draft.color;
        text.sequenceNumber = draft.sequenceNumber;
        addAnnotation(ScreenshotAnnotation::make(std::move(text)));
        persistActiveRegionState();
        return true;
    }

    const auto found =
        std::find_if(annotations_.begin(), annotations_.end(),
                     [&](const ScreenshotAnnotation& annotation) { return annotation.id == *draft.annotationID; });
    if (found == annotations_.end()) {
        return true;
    }
    const auto index = found - annotations_.begin();
    setSelectedAnnotationID(*draft.annotationID);
    ScreenshotAnnotation edited = *found;
    edited.text = trimmed.toStdString();
    edited.lineWidthNormalized = draft.fontSizeNormalized;
    placeInBox(edited, box, width, height);
    if (edited == *found) {
        return true;
    }
    recordUndoCheckpoint();
    std::vector<ScreenshotAnnotation> next = annotations_;
    next[static_cast<std::size_t>(index)] = std::move(edited);
    setAnnotations(std::move(next));
    persistActiveRegionState();
    return true;
}

void ScreenshotCaptureController::toggleNumberedText() {
    if (!commitTextDraft()) {
        return;
    }
    numberedTextEnabled_ = !numberedTextEnabled_;
    Q_EMIT styleChanged();
    persistSessionStyle();
}

bool ScreenshotCaptureController::insertQuickPasteIntoTextDraft(const ClipboardRecord& record) {
    if (phase_ != CaptureInteractionState::annotating || !textDraft_) {
        return false;
    }
    const std::string* inserted = record.text ? &*record.text : record.urlString ? &*record.urlString : nullptr;
    if (inserted == nullptr || inserted->empty()) {
        setStatusMessage(kPasteTextOnlyText);
        if (deps_.beep) {
            deps_.beep();
        }
        return true;
    }
    if (deps_.textInput && deps_.textInput->isEditingText() && deps_.textInput->insertText(*inserted)) {
        return true;
    }
    updateTextDraft(QString::fromStdString(textDraft_->text + *inserted));
    return true;
}

// A renumbered text is measured again: its label, and so its box, may have changed width.
void ScreenshotCaptureController::renumberAfterDeletion() {
    std::vector<ScreenshotAnnotation> next = ScreenshotAnnotationNumbering::renumber(annotations_);
    if (selection_->rect()) {
        const double width = selection_->rect()->width;
        const double height = selection_->rect()->height;
        for (ScreenshotAnnotation& annotation : next) {
            if (annotation.kind != ScreenshotAnnotationKind::text || !annotation.sequenceNumber) {
                continue;
            }
            const QRectF box =
                textBox(QString::fromStdString(annotation.text), annotation.sequenceNumber,
                        annotation.lineWidthNormalized, annotation.startX, annotation.startY, width, height);
            placeInBox(annotation, box, width, height);
        }
    }
    setAnnotations(std::move(next));
}

} // namespace tavrilune
