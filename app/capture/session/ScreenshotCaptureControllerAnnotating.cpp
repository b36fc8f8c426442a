#include <algorithm>
#include <cmath>

#include "app/capture/session/CaptureSelectionSpace.h"
#include "app/capture/session/ScreenshotCaptureController.h"

namespace tavrilune {

namespace {

constexpr const char* kPasteTextOnlyText = "文字标注只能粘贴文本";

bool isSelectionMoveZone(Point point, const ScreenshotRect& selection) {
    const ScreenshotRect rect = selection.standardized();
    return rect.contains(point.x, point.y) &&
           std::abs(point.x - rect.midX()) <= ScreenshotCaptureController::moveZoneHalfSide &&
           std::abs(point.y - rect.midY()) <= ScreenshotCaptureController::moveZoneHalfSide;
}

} // namespace

void ScreenshotCaptureController::updateAnnotatingHover(Point point) {
    if (phase_ != CaptureInteractionState::annotating || !selection_->rect()) {
        setHoverTarget({});
        return;
    }
    if (!isLongImageSession_) {
        if (const auto handle =
                ScreenshotSelectionResize::handle(point.x, point.y, *selection_->rect(), handleTolerance)) {
            setHoverTarget({HoverTarget::Kind::resize, *handle, {}});
            return;
        }
    }
    if (const auto hit = document_->annotationAt(point)) {
        setHoverTarget({HoverTarget::Kind::annotation, {}, hit->id});
        return;
    }
    if (!isLongImageSession_ && isSelectionMoveZone(point, *selection_->rect())) {
        setHoverTarget({HoverTarget::Kind::selection, {}, {}});
        return;
    }
    setHoverTarget({});
}

void ScreenshotCaptureController::pointerDownAnnotating(Point point) {
    if (annotationToolbarFrame_.contains(point.x, point.y)) {
        return;
    }
    if (!document_->commitTextDraft() || !selection_->rect()) {
        return;
    }
    document_->setSelectedAnnotationID(std::nullopt);
    const ScreenshotRect selection = *selection_->rect();
    const auto handle = isLongImageSession_
                            ? std::nullopt
                            : ScreenshotSelectionResize::handle(point.x, point.y, selection, handleTolerance);
    if (handle) {
        invalidateOCRCache();
        DragSession drag{DragSession::Kind::resizingSelection, point};
        drag.origin = selection;
        drag.annotations = document_->annotations();
        drag.handle = *handle;
        dragSession_ = std::move(drag);
        setHoverTarget({HoverTarget::Kind::resize, *handle, {}});
        setDraggingMove(true);
        applyCursor(hoverTarget_, true);
        return;
    }
    if (const auto hit = document_->annotationAt(point)) {
        document_->setSelectedAnnotationID(hit->id);
        document_->pulseSelection();
        DragSession drag{DragSession::Kind::movingAnnotation, point};
        drag.annotation = *hit;
        dragSession_ = std::move(drag);
        setHoverTarget({HoverTarget::Kind::annotation, {}, hit->id});
        setDraggingMove(true);
        applyCursor(hoverTarget_, true);
        return;
    }
    if (!isLongImageSession_ && isSelectionMoveZone(point, selection)) {
        invalidateOCRCache();
        DragSession drag{DragSession::Kind::movingSelection, point};
        drag.origin = selection;
        dragSession_ = std::move(drag);
        setHoverTarget({HoverTarget::Kind::selection, {}, {}});
        setDraggingMove(true);
        applyCursor(hoverTarget_, true);
        return;
    }
    if (!selection.standardized().contains(point.x, point.y)) {
        return;
    }
    const SelectionSpace space(selection);
    switch (const ScreenshotAnnotationKind tool = document_->annotationTool()) {
    case ScreenshotAnnotationKind::text: document_->beginTextDraft(point); break;
    case ScreenshotAnnotationKind::pen:
        dragSession_ = DragSession{DragSession::Kind::drawingPen, point};
        penStroke_ = {space.normalized(point)};
        lastPenScreenPoint_ = point;
        document_->setDraftAnnotation(document_->penStroke(penStroke_));
        break;
    default:
        dragSession_ = DragSession{DragSession::Kind::drawingAnnotation, point};
        document_->setDraftAnnotation(document_->shape(tool, space.normalized(point), space.normalized(point)));
        break;
    }
    setDraggingMove(false);
    setHoverTarget({});
    applyCursor(hoverTarget_, false);
}

void ScreenshotCaptureController::dragAnnotating(const DragSession& drag, Point point) {
    switch (drag.kind) {
    case DragSession::Kind::drawingAnnotation: {
        if (!selection_->rect()) {
            return;
        }
        lastDrawingPoint_ = point;
        Point end = point;
        const ScreenshotAnnotationKind tool = document_->annotationTool();
        if (tool == ScreenshotAnnotationKind::line && (modifierFlags_ & HotKey::shiftFlag) != 0) {
            if (std::abs(point.x - drag.start.x) >= std::abs(point.y - drag.start.y)) {
                end.y = drag.start.y;
            } else {
                end.x = drag.start.x;
            }
        }
        const SelectionSpace space(*selection_->rect());
        document_->setDraftAnnotation(
            document_->shape(tool, space.normalized(drag.start), space.normalized(space.clamped(end))));
        return;
    }
    case DragSession::Kind::drawingPen: {
        if (!selection_->rect()) {
            return;
        }
        const SelectionSpace space(*selection_->rect());
        const Point clamped = space.clamped(point);
        if (lastPenScreenPoint_ &&
            std::hypot(clamped.x - lastPenScreenPoint_->x, clamped.y - lastPenScreenPoint_->y) < penSpacing) {
            return;
        }
        lastPenScreenPoint_ = clamped;
        penStroke_.push_back(space.normalized(clamped));
        document_->setDraftAnnotation(document_->penStroke(penStroke_));
        return;
    }
    case DragSession::Kind::movingSelection:
        selection_->setRect(
            ScreenshotSelectionMove::move(drag.origin, point.x - drag.start.x, point.y - drag.start.y, screenFrame_));
        setDraggingMove(true);
        return;
    case DragSession::Kind::resizingSelection: {
        const ScreenshotRect resized = ScreenshotSelectionResize::resize(
            drag.origin, drag.handle, point.x, point.y, screenFrame_, ScreenshotSelectionPolicy::minimumSide);
        selection_->setRect(resized);
        document_->setAnnotations(ScreenshotAnnotationTransform::rebase(drag.annotations, drag.origin, resized));
        setDraggingMove(true);
        return;
    }
    case DragSession::Kind::movingAnnotation: {
        if (!selection_->rect()) {
            return;
        }
        const SelectionSpace space(*selection_->rect());
        // Desktop y grows upward, annotation y downward.
        document_->moveAnnotation(drag.annotation, (point.x - drag.start.x) / space.clampedWidth,
                                  -(point.y - drag.start.y) / space.clampedHeight);
        setDraggingMove(true);
        return;
    }
    case DragSession::Kind::selectingRegion: return;
    }
}

void ScreenshotCaptureController::releaseAnnotating(const DragSession& drag) {
    switch (drag.kind) {
    case DragSession::Kind::drawingAnnotation:
    case DragSession::Kind::drawingPen:
        document_->finishDraft();
        penStroke_.clear();
        lastPenScreenPoint_.reset();
        return;
    case DragSession::Kind::resizingSelection:
        if (selection_->rect()) {
            document_->rebaseHistory(drag.origin, *selection_->rect());
        }
        return;
    case DragSession::Kind::movingAnnotation: document_->finishMove(drag.annotation); return;
    case DragSession::Kind::movingSelection:
    case DragSession::Kind::selectingRegion: return;
    }
}

bool ScreenshotCaptureController::handleAnnotatingDoubleClick(Point point) {
    if (phase_ != CaptureInteractionState::annotating || isPickingColor_ || recognition_->presented()) {
        return false;
    }
    if (const auto& draft = document_->textDraft(); draft && (draft->annotationID || !draft->text.empty())) {
        return false;
    }
    if (hasMarkedText() || annotationToolbarFrame_.contains(point.x, point.y)) {
        return false;
    }
    if (!selection_->rect() || !selection_->rect()->standardized().contains(point.x, point.y)) {
        return false;
    }
    if (const auto hit = document_->annotationAt(point); hit && hit->kind == ScreenshotAnnotationKind::text) {
        beginTextEdit(*hit);
        return true;
    }
    // Elsewhere inside, the double click ends whatever its first click began and copies.
    dragSession_.reset();
    document_->setDraftAnnotation(std::nullopt);
    document_->setTextDraft(std::nullopt);
    setDraggingMove(false);
    export_->copy();
    return true;
}

void ScreenshotCaptureController::beginTextEdit(const ScreenshotAnnotation& annotation) {
    if (annotation.kind != ScreenshotAnnotationKind::text) {
        return;
    }
    closeOCR();
    dragSession_.reset();
    setDraggingMove(false);
    document_->beginTextEdit(annotation);
}

bool ScreenshotCaptureController::insertQuickPasteIntoTextDraft(const ClipboardRecord& record) {
    const auto& draft = document_->textDraft();
    if (phase_ != CaptureInteractionState::annotating || !draft) {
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
    document_->updateTextDraft(QString::fromStdString(draft->text + *inserted));
    return true;
}

} // namespace tavrilune
