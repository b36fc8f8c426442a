#include "app/platform/IdleMemoryRelease.h"

#include <utility>

namespace tavrilune {

IdleMemoryRelease::IdleMemoryRelease(std::shared_ptr<Scheduler> scheduler, double delaySeconds,
                                     std::function<bool()> anythingShown)
    : scheduler_(std::move(scheduler)), delaySeconds_(delaySeconds), anythingShown_(std::move(anythingShown)) {}

void IdleMemoryRelease::windowClosed() {
    pending_ = scheduler_->schedule(delaySeconds_, [this] { releaseIfIdle(); });
}

void IdleMemoryRelease::releaseIfIdle() {
    // Not reset inside its own job: the handle goes when the next close replaces it.
    if (anythingShown_()) {
        return;
    }
    ++releases_;
    for (const std::function<void()>& step : steps_) {
        step();
    }
}

} // namespace tavrilune
