#include <algorithm>
#include <cmath>

#include "app/capture/session/CaptureSelectionSpace.h"
#include "app/capture/session/ScreenshotCaptureController.h"
#include "core/capture/ScreenshotArrowGeometry.h"
#include "core/capture/ScreenshotPenGeometry.h"

namespace tavrilune {

namespace {

bool inHitRange(double value) {
    return value >= ScreenshotCaptureController::hitRangeMinimum &&
           value <= ScreenshotCaptureController::hitRangeMaximum;
}

bool isSelectionMoveZone(Point point, const ScreenshotRect& selection) {
    const ScreenshotRect rect = selection.standardized();
    return rect.contains(point.x, point.y) &&
           std::abs(point.x - rect.midX()) <= ScreenshotCaptureController::moveZoneHalfSide &&
           std::abs(point.y - rect.midY()) <= ScreenshotCaptureController::moveZoneHalfSide;
}

bool isNumberedShape(ScreenshotAnnotationKind kind) {
    return kind == ScreenshotAnnotationKind::line || kind == ScreenshotAnnotationKind::rectangle ||
           kind == ScreenshotAnnotationKind::arrow;
}

// Whether a drawn shape is big enough to keep.
bool isKeptShape(const ScreenshotAnnotation& draft) {
    const double dx = draft.endX - draft.startX;
    const double dy = draft.endY - draft.startY;
    switch (draft.kind) {
    case ScreenshotAnnotationKind::rectangle:
    case ScreenshotAnnotationKind::mosaic:
        return std::abs(dx) > ScreenshotCaptureController::minimumShapeExtent ||
               std::abs(dy) > ScreenshotCaptureController::minimumShapeExtent;
    case ScreenshotAnnotationKind::line:
    case ScreenshotAnnotationKind::arrow: return std::hypot(dx, dy) > ScreenshotCaptureController::minimumLineLength;
    default: return false;
    }
}

std::optional<std::size_t> indexOf(const std::vector<ScreenshotAnnotation>& annotations, const Uuid& id) {
    const auto found = std::find_if(annotations.begin(), annotations.end(),
                                    [&](const ScreenshotAnnotation& annotation) { return annotation.id == id; });
    if (found == annotations.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - annotations.begin());
}

} // namespace

std::optional<ScreenshotAnnotation> ScreenshotCaptureController::annotationAt(Point point) const {
    if (!selection_->rect()) {
        return std::nullopt;
    }
    const SelectionSpace space(*selection_->rect());
    const ScreenshotPoint normalized = space.normalized(point);
    if (!inHitRange(normalized.x) || !inHitRange(normalized.y)) {
        return std::nullopt;
    }
    return ScreenshotAnnotationHitTest::annotation(normalized.x, normalized.y, annotations_,
                                                   ScreenshotAnnotationHitTest::defaultNormalizedThreshold,
                                                   space.aspect());
}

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
    if (const auto hit = annotationAt(point)) {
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
    if (!commitTextDraft() || !selection_->rect()) {
        return;
    }
    setSelectedAnnotationID(std::nullopt);
    const ScreenshotRect selection = *selection_->rect();
    const auto handle = isLongImageSession_
                            ? std::nullopt
                            : ScreenshotSelectionResize::handle(point.x, point.y, selection, handleTolerance);
    if (handle) {
        invalidateOCRCache();
        DragSession drag{DragSession::Kind::resizingSelection, point};
        drag.origin = selection;
        drag.annotations = annotations_;
        drag.handle = *handle;
        dragSession_ = std::move(drag);
        setHoverTarget({HoverTarget::Kind::resize, *handle, {}});
        setDraggingMove(true);
        applyCursor(hoverTarget_, true);
        return;
    }
    if (const auto hit = annotationAt(point)) {
        setSelectedAnnotationID(hit->id);
        setSelectionFeedbackID(newID());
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
    switch (annotationTool_) {
    case ScreenshotAnnotationKind::text: beginTextDraft(point); break;
    case ScreenshotAnnotationKind::pen:
        dragSession_ = DragSession{DragSession::Kind::drawingPen, point};
        penStroke_ = {space.normalized(point)};
        lastPenScreenPoint_ = point;
        setDraftAnnotation(penAnnotation(penStroke_));
        break;
    default:
        dragSession_ = DragSession{DragSession::Kind::drawingAnnotation, point};
        setDraftAnnotation(shapeAnnotation(annotationTool_, space.normalized(point), space.normalized(point)));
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
        if (annotationTool_ == ScreenshotAnnotationKind::line && (modifierFlags_ & HotKey::shiftFlag) != 0) {
            if (std::abs(point.x - drag.start.x) >= std::abs(point.y - drag.start.y)) {
                end.y = drag.start.y;
            } else {
                end.x = drag.start.x;
            }
        }
        const SelectionSpace space(*selection_->rect());
        setDraftAnnotation(
            shapeAnnotation(annotationTool_, space.normalized(drag.start), space.normalized(space.clamped(end))));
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
        setDraftAnnotation(penAnnotation(penStroke_));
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
        setAnnotations(ScreenshotAnnotationTransform::rebase(drag.annotations, drag.origin, resized));
        setDraggingMove(true);
        return;
    }
    case DragSession::Kind::movingAnnotation: {
        if (!selection_->rect()) {
            return;
        }
        const auto index = indexOf(annotations_, drag.annotation.id);
        if (!index) {
            return;
        }
        const SelectionSpace space(*selection_->rect());
        // Desktop y grows upward, annotation y downward.
        std::vector<ScreenshotAnnotation> moved = annotations_;
        moved[*index] = drag.annotation.moved((point.x - drag.start.x) / space.clampedWidth,
                                              -(point.y - drag.start.y) / space.clampedHeight);
        setAnnotations(std::move(moved));
        setDraggingMove(true);
        return;
    }
    case DragSession::Kind::selectingRegion: return;
    }
}

void ScreenshotCaptureController::releaseAnnotating(const DragSession& drag) {
    switch (drag.kind) {
    case DragSession::Kind::drawingAnnotation:
        if (draftAnnotation_ && isKeptShape(*draftAnnotation_)) {
            addAnnotation(*draftAnnotation_);
        }
        setDraftAnnotation(std::nullopt);
        return;
    case DragSession::Kind::drawingPen:
        if (selection_->rect() && draftAnnotation_ && draftAnnotation_->kind == ScreenshotAnnotationKind::pen) {
            const SelectionSpace space(*selection_->rect());
            std::vector<ScreenshotPoint> scaled = draftAnnotation_->points;
            for (ScreenshotPoint& point : scaled) {
                point = {point.x * space.width, point.y * space.height};
            }
            if (ScreenshotPenGeometry::length(scaled) > minimumPenLength) {
                addAnnotation(*draftAnnotation_);
            }
        }
        setDraftAnnotation(std::nullopt);
        penStroke_.clear();
        lastPenScreenPoint_.reset();
        return;
    case DragSession::Kind::resizingSelection:
        // Undo and redo bring annotations back where they were on screen, not stretched
        // with the region.
        if (selection_->rect() && *selection_->rect() != drag.origin) {
            for (auto* stack : {&undoStack_, &redoStack_}) {
                for (std::vector<ScreenshotAnnotation>& snapshot : *stack) {
                    snapshot =
                        ScreenshotAnnotationTransform::rebase(std::move(snapshot), drag.origin, *selection_->rect());
                }
            }
        }
        return;
    case DragSession::Kind::movingAnnotation: {
        const auto index = indexOf(annotations_, drag.annotation.id);
        if (!index || annotations_[*index] == drag.annotation) {
            return;
        }
        std::vector<ScreenshotAnnotation> checkpoint = annotations_;
        checkpoint[*index] = drag.annotation;
        pushUndoSnapshot(std::move(checkpoint));
        return;
    }
    case DragSession::Kind::movingSelection:
    case DragSession::Kind::selectingRegion: return;
    }
}

ScreenshotAnnotation ScreenshotCaptureController::shapeAnnotation(ScreenshotAnnotationKind kind, ScreenshotPoint start,
                                                                  ScreenshotPoint end) const {
    const SelectionSpace space(*selection_->rect());
    const double shortSide = space.shortSide();
    ScreenshotAnnotation shape;
    shape.id = newID();
    shape.kind = kind;
    shape.startX = start.x;
    shape.startY = start.y;
    shape.endX = end.x;
    shape.endY = end.y;
    shape.color = annotationColor_;
    shape.lineWidthNormalized = kind == ScreenshotAnnotationKind::mosaic
                                    ? mosaicLineWidth
                                    : ScreenshotStyle::annotationLineWidth(strokeWidthNormalized_, shortSide);
    if (numberedTextEnabled_ && isNumberedShape(kind)) {
        shape.sequenceNumber = ScreenshotAnnotationNumbering::nextNumber(annotations_);
    }
    shape.lineStyle = kind == ScreenshotAnnotationKind::line ? lineStyle_ : ScreenshotLineStyle::solid;
    if (kind == ScreenshotAnnotationKind::arrow && arrowCurved_) {
        // The bend is measured in points, so that it looks the same on any aspect.
        shape.curvature = ScreenshotCurvedArrowGeometry::curvature(
            space.clampedWidth * start.x, space.clampedHeight * start.y, space.clampedWidth * end.x,
            space.clampedHeight * end.y, ScreenshotCurvedArrowGeometry::defaultCurvature);
    }
    if (kind == ScreenshotAnnotationKind::rectangle) {
        shape.cornerRadiusNormalized = ScreenshotStyle::annotationCornerRadius(rectangleCornerRadius_, shortSide);
    }
    return ScreenshotAnnotation::make(std::move(shape));
}

ScreenshotAnnotation ScreenshotCaptureController::penAnnotation(const std::vector<ScreenshotPoint>& points) const {
    const SelectionSpace space(*selection_->rect());
    ScreenshotAnnotation stroke;
    stroke.id = newID();
    stroke.kind = ScreenshotAnnotationKind::pen;
    stroke.lineWidthNormalized = ScreenshotStyle::annotationLineWidth(
        strokeWidthNormalized_, std::max(1.0, std::min(space.width, space.height)));
    stroke.color = annotationColor_;
    stroke.lineStyle = lineStyle_;
    stroke.points = points;
    return ScreenshotAnnotation::make(std::move(stroke));
}

// A new annotation is undoable and becomes the selected one, without a pulse.
void ScreenshotCaptureController::addAnnotation(ScreenshotAnnotation annotation) {
    recordUndoCheckpoint();
    const Uuid id = annotation.id;
    std::vector<ScreenshotAnnotation> next = annotations_;
    next.push_back(std::move(annotation));
    setAnnotations(std::move(next));
    setSelectedAnnotationID(id);
}

void ScreenshotCaptureController::recordUndoCheckpoint() { pushUndoSnapshot(annotations_); }

void ScreenshotCaptureController::pushUndoSnapshot(std::vector<ScreenshotAnnotation> snapshot) {
    undoStack_.push_back(std::move(snapshot));
    if (undoStack_.size() > undoDepth) {
        undoStack_.erase(undoStack_.begin(), undoStack_.end() - static_cast<std::ptrdiff_t>(undoDepth));
    }
    redoStack_.clear();
    Q_EMIT undoAvailabilityChanged();
}

void ScreenshotCaptureController::undo() { stepHistory(false); }

void ScreenshotCaptureController::redo() { stepHistory(true); }

// Undo and redo are one procedure with the stacks exchanged.
void ScreenshotCaptureController::stepHistory(bool forward) {
    if (!commitTextDraft() || phase_ != CaptureInteractionState::annotating) {
        return;
    }
    auto& source = forward ? redoStack_ : undoStack_;
    auto& other = forward ? undoStack_ : redoStack_;
    if (source.empty()) {
        return;
    }
    std::vector<ScreenshotAnnotation> snapshot = std::move(source.back());
    source.pop_back();
    other.push_back(annotations_);
    Q_EMIT undoAvailabilityChanged();
    setAnnotations(std::move(snapshot));
    setDraftAnnotation(std::nullopt);
    setTextDraft(std::nullopt);
    persistActiveRegionState();
}

void ScreenshotCaptureController::deleteAnnotation(const Uuid& id) {
    if (phase_ != CaptureInteractionState::annotating || !commitTextDraft()) {
        return;
    }
    const auto index = indexOf(annotations_, id);
    if (!index) {
        return;
    }
    const bool wasNumbered = annotations_[*index].sequenceNumber.has_value();
    recordUndoCheckpoint();
    std::vector<ScreenshotAnnotation> next = annotations_;
    next.erase(next.begin() + static_cast<std::ptrdiff_t>(*index));
    setAnnotations(std::move(next));
    if (wasNumbered && currentSessionStyle().renumberNumberedTextOnDelete) {
        renumberAfterDeletion();
    }
    persistActiveRegionState();
}

bool ScreenshotCaptureController::handleAnnotatingDoubleClick(Point point) {
    if (phase_ != CaptureInteractionState::annotating || isPickingColor_ || recognition_->presented()) {
        return false;
    }
    if (textDraft_ && (textDraft_->annotationID || !textDraft_->text.empty())) {
        return false;
    }
    if ((deps_.textInput && deps_.textInput->hasMarkedText()) || annotationToolbarFrame_.contains(point.x, point.y)) {
        return false;
    }
    if (!selection_->rect() || !selection_->rect()->standardized().contains(point.x, point.y)) {
        return false;
    }
    if (const auto hit = annotationAt(point); hit && hit->kind == ScreenshotAnnotationKind::text) {
        beginTextEdit(*hit);
        return true;
    }
    // Elsewhere inside, the double click ends whatever its first click began and copies.
    dragSession_.reset();
    setDraftAnnotation(std::nullopt);
    setTextDraft(std::nullopt);
    setDraggingMove(false);
    export_->copy();
    return true;
}

} // namespace tavrilune
