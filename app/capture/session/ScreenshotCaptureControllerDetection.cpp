#include <cmath>

#include "app/capture/session/ScreenshotCaptureController.h"

namespace tavrilune {

void ScreenshotCaptureController::cancelTask(std::unique_ptr<PendingStep>& task) {
    if (task) {
        *task->cancelled = true;
        task.reset();
    }
}

void ScreenshotCaptureController::scheduleUIElementDetection(Point point, std::int64_t movementGeneration) {
    cancelTask(uiElementDetectionTask_);
    if (phase_ != CaptureInteractionState::selecting || dragSession_ || uiElementCandidatePoint_ ||
        uiElementAutoSelectionSuppressed_) {
        return;
    }
    const ScreenshotWindowCandidate* candidate = nullptr;
    for (const ScreenshotWindowCandidate& entry : windowCandidates_) {
        if (entry.rect.contains(point.x, point.y)) {
            candidate = &entry;
            break;
        }
    }
    if (candidate == nullptr) {
        selection_->setHoverUIElement(std::nullopt);
        return;
    }
    uiElementDetectionRequestID_ = QUuid::createUuid();
    const QUuid requestID = uiElementDetectionRequestID_;
    const QUuid sessionID = captureSessionID_;
    const std::vector<PanelScreen> screens = deps_.desktop->screens();
    UIElementDetectionRequest request;
    request.point = point;
    request.processID = candidate->processID;
    request.accessibilityScreenTop = screens.empty() ? screenFrame_.maxY() : screens.front().frame.maxY();
    request.windowRect = candidate->rect;
    request.screenBounds = screenFrame_;

    auto task = std::make_unique<PendingStep>();
    const std::shared_ptr<bool> cancelled = task->cancelled;
    task->timer = deps_.scheduler->schedule(detectionSettleSeconds, [this, alive = alive_, cancelled, request,
                                                                     requestID, sessionID, movementGeneration, point] {
        if (!*alive || *cancelled) {
            return;
        }
        deps_.detection->detect(request, [this, alive, cancelled, requestID, sessionID, movementGeneration,
                                          point](std::optional<ScreenshotRect> element) {
            if (!*alive || *cancelled || phase_ != CaptureInteractionState::selecting || dragSession_ ||
                captureSessionID_ != sessionID || uiElementDetectionRequestID_ != requestID ||
                pointerMovementGeneration_ != movementGeneration || uiElementAutoSelectionSuppressed_) {
                return;
            }
            // The running task is done: dropping it cancels nothing.
            uiElementDetectionTask_.reset();
            selection_->setHoverUIElement(element);
            uiElementCandidatePoint_ = element ? std::optional(point) : std::nullopt;
        });
    });
    uiElementDetectionTask_ = std::move(task);
}

bool ScreenshotCaptureController::isStableUIElementCandidate(const ScreenshotRect& element, Point point) const {
    return uiElementCandidatePoint_ && !uiElementAutoSelectionSuppressed_ && element.contains(point.x, point.y) &&
           std::hypot(point.x - uiElementCandidatePoint_->x, point.y - uiElementCandidatePoint_->y) <= elementDrift;
}

void ScreenshotCaptureController::invalidateUIElementCandidate(bool suppress, bool preserveSuggestion) {
    cancelTask(uiElementDetectionTask_);
    uiElementDetectionRequestID_ = QUuid::createUuid();
    uiElementCandidatePoint_.reset();
    if (!preserveSuggestion) {
        selection_->setHoverUIElement(std::nullopt);
    }
    if (suppress) {
        uiElementAutoSelectionSuppressed_ = true;
    }
}

void ScreenshotCaptureController::resetUIElementRecognition() {
    cancelTask(uiElementDetectionTask_);
    uiElementDetectionRequestID_ = QUuid::createUuid();
    uiElementCandidatePoint_.reset();
    selection_->setHoverUIElement(std::nullopt);
    pointerMovementGeneration_ = 0;
    uiElementAutoSelectionSuppressed_ = false;
}

} // namespace tavrilune
