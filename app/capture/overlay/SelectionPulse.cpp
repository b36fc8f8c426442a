#include "app/capture/overlay/SelectionPulse.h"

namespace tavrilune {

SelectionPulse::SelectionPulse(std::shared_ptr<Scheduler> scheduler, std::function<bool()> reduceMotion,
                               std::function<void()> changed)
    : scheduler_(std::move(scheduler)), reduceMotion_(std::move(reduceMotion)), changed_(std::move(changed)) {}

void SelectionPulse::feedback(const std::optional<Uuid>& id) {
    if (id == lastID_) {
        return;
    }
    lastID_ = id;
    restore_.reset();
    if (!id) {
        setOpacity(1);
        return;
    }
    setOpacity(reduceMotion_ && reduceMotion_() ? reducedMotionOpacity : dippedOpacity);
    restore_ = scheduler_->schedule(durationSeconds, [this] {
        restore_.reset();
        setOpacity(1);
    });
}

void SelectionPulse::setOpacity(double opacity) {
    if (opacity == opacity_) {
        return;
    }
    opacity_ = opacity;
    if (changed_) {
        changed_();
    }
}

} // namespace tavrilune
