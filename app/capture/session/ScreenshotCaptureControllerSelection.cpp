#include <cmath>

#include "app/capture/session/ScreenshotCaptureController.h"

namespace tavrilune {

namespace {

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool isValid(const ScreenshotRect& rect) {
    return std::abs(rect.width) >= ScreenshotSelectionPolicy::minimumSide &&
           std::abs(rect.height) >= ScreenshotSelectionPolicy::minimumSide;
}

} // namespace

void ScreenshotCaptureController::pointerMoved(Point point) {
    if (isPickingColor_) {
        pickPointerLocation_ = point;
        updatePickedPreview(point);
        applyCursor({}, false);
        return;
    }
    if (recognition_->presented()) {
        setHoverTarget({});
        deps_.cursors->set(CaptureCursor::arrow);
        return;
    }
    if (dragSession_) {
        return;
    }
    if (phase_ == CaptureInteractionState::annotating) {
        if (annotationToolbarFrame_.contains(point.x, point.y)) {
            setHoverTarget({});
            deps_.cursors->set(CaptureCursor::arrow);
            return;
        }
        updateAnnotatingHover(point);
        applyCursor(hoverTarget_, false);
        return;
    }
    if (phase_ != CaptureInteractionState::selecting) {
        return;
    }
    ++pointerMovementGeneration_;
    if (uiElementCandidatePoint_ && selection_->hoverUIElement() &&
        distance(point, *uiElementCandidatePoint_) > elementDrift) {
        cancelTask(uiElementDetectionTask_);
        uiElementDetectionRequestID_ = QUuid::createUuid();
        uiElementCandidatePoint_.reset();
    }
    selection_->setHoverWindow(ScreenshotWindowHitTest::windowUnderPoint(point.x, point.y, windows_));
    setHoverTarget({});
    applyCursor({}, false);
    scheduleUIElementDetection(point, pointerMovementGeneration_);
}

void ScreenshotCaptureController::pointerDown(Point point) {
    if (isRestoringSnapshot_) {
        return;
    }
    // The click takes the colour under it and copies it.
    if (isPickingColor_) {
        updatePickedPreview(point);
        stopColorPicker(true);
        return;
    }
    if (recognition_->presented()) {
        return;
    }
    if (phase_ == CaptureInteractionState::annotating) {
        pointerDownAnnotating(point);
        return;
    }
    if (phase_ != CaptureInteractionState::selecting) {
        return;
    }
    if (selection_->hoverUIElement() && isStableUIElementCandidate(*selection_->hoverUIElement(), point)) {
        dragSession_ = DragSession{DragSession::Kind::selectingRegion, point};
        selection_->setDraft(std::nullopt);
        return;
    }
    invalidateUIElementCandidate(true, false);
    dragSession_ = DragSession{DragSession::Kind::selectingRegion, point};
    selection_->setDraft(ScreenshotRect{point.x, point.y, 0, 0});
    selection_->setHoverWindow(std::nullopt);
    setHoverTarget({});
}

void ScreenshotCaptureController::pointerDragged(Point point) {
    if (isRestoringSnapshot_ || recognition_->presented() || !dragSession_) {
        return;
    }
    if (phase_ != CaptureInteractionState::selecting && phase_ != CaptureInteractionState::annotating) {
        return;
    }
    if (dragSession_->kind != DragSession::Kind::selectingRegion) {
        dragAnnotating(*dragSession_, point);
        return;
    }
    invalidateUIElementCandidate(true, false);
    const Point start = dragSession_->start;
    const ScreenshotRect spanned{std::min(start.x, point.x), std::min(start.y, point.y), std::abs(point.x - start.x),
                                 std::abs(point.y - start.y)};
    const ScreenshotRect clamped = ScreenshotSelectionPolicy::clamp(spanned, screenFrame_);
    const ScreenshotRect snapped =
        ScreenshotSnapPolicy::snapRect(clamped, windows_, ScreenshotSnapPolicy::defaultThreshold);
    selection_->setDraft(ScreenshotSelectionPolicy::clamp(snapped, screenFrame_));
}

void ScreenshotCaptureController::pointerUp(Point point) {
    if (isRestoringSnapshot_ || recognition_->presented()) {
        return;
    }
    if (phase_ != CaptureInteractionState::selecting && phase_ != CaptureInteractionState::annotating) {
        return;
    }
    const std::optional<DragSession> taken = std::exchange(dragSession_, std::nullopt);
    setDraggingMove(false);
    lastDrawingPoint_.reset();
    if (taken && taken->kind != DragSession::Kind::selectingRegion) {
        releaseAnnotating(*taken);
    } else if (taken) {
        if (distance(point, taken->start) < clickDistance) {
            selection_->setDraft(std::nullopt);
            if (selection_->hoverUIElement() && isStableUIElementCandidate(*selection_->hoverUIElement(), point)) {
                selectWindow(*selection_->hoverUIElement());
            } else if (const auto window =
                           ScreenshotWindowHitTest::windowUnderPoint(taken->start.x, taken->start.y, windows_)) {
                selectWindow(*window);
            }
        } else {
            confirmSelectionFromDrag();
        }
    }
    if (taken) {
        persistActiveRegionState();
    }
    updateAnnotatingHover(point);
    applyCursor(hoverTarget_, false);
}

void ScreenshotCaptureController::confirmSelectionFromDrag() {
    if (phase_ != CaptureInteractionState::selecting) {
        return;
    }
    const ScreenshotRect candidate = selection_->draft().value_or(selection_->rect().value_or(ScreenshotRect{}));
    if (isValid(candidate)) {
        invalidateUIElementCandidate(true, false);
        invalidateOCRCache();
        selection_->setRect(ScreenshotSelectionPolicy::clamp(candidate, screenFrame_));
        selection_->setDraft(std::nullopt);
        dragSession_.reset();
        enterAnnotating();
    } else {
        selection_->setDraft(std::nullopt);
        dragSession_.reset();
    }
}

void ScreenshotCaptureController::selectWindow(const ScreenshotRect& rect) {
    if (phase_ != CaptureInteractionState::selecting) {
        return;
    }
    const auto region = rect.intersection(screenFrame_);
    if (!region || !isValid(*region)) {
        return;
    }
    resetUIElementRecognition();
    invalidateOCRCache();
    selection_->setRect(*region);
    selection_->setDraft(std::nullopt);
    dragSession_.reset();
    enterAnnotating();
}

void ScreenshotCaptureController::enterAnnotating() {
    beginAnnotating({});
    if (selection_->rect()) {
        rememberSelection(*selection_->rect());
    }
    applyCursor({}, false);
    if (shouldOpenOCRAfterSelection_) {
        shouldOpenOCRAfterSelection_ = false;
        toggleOCR();
    }
}

void ScreenshotCaptureController::beginAnnotating(std::vector<ScreenshotAnnotation> annotations) {
    setPhase(CaptureInteractionState::annotating);
    document_->restoreAnnotationTool();
    document_->resetAnnotations(std::move(annotations));
    document_->setDraftAnnotation(std::nullopt);
    document_->setTextDraft(std::nullopt);
    setHoverTarget({});
    setDraggingMove(false);
    dragSession_.reset();
    clearColorPick();
}

void ScreenshotCaptureController::applyCursor(const HoverTarget& target, bool dragging) {
    CaptureCursor cursor = CaptureCursor::arrow;
    if (isPickingColor_) {
        cursor = CaptureCursor::eyedropper;
    } else if (phase_ == CaptureInteractionState::selecting) {
        cursor = CaptureCursor::crosshair;
    } else if (phase_ == CaptureInteractionState::annotating) {
        switch (target.kind) {
        case HoverTarget::Kind::none: cursor = CaptureCursor::arrow; break;
        case HoverTarget::Kind::selection:
        case HoverTarget::Kind::annotation:
            cursor = dragging ? CaptureCursor::closedHand : CaptureCursor::openHand;
            break;
        case HoverTarget::Kind::resize:
            switch (target.handle) {
            case ScreenshotResizeHandle::left:
            case ScreenshotResizeHandle::right: cursor = CaptureCursor::resizeLeftRight; break;
            case ScreenshotResizeHandle::top:
            case ScreenshotResizeHandle::bottom: cursor = CaptureCursor::resizeUpDown; break;
            case ScreenshotResizeHandle::topLeft:
            case ScreenshotResizeHandle::bottomRight: cursor = CaptureCursor::resizeNorthwestSoutheast; break;
            case ScreenshotResizeHandle::topRight:
            case ScreenshotResizeHandle::bottomLeft: cursor = CaptureCursor::resizeNortheastSouthwest; break;
            }
            break;
        }
    }
    deps_.cursors->set(cursor);
}

} // namespace tavrilune
