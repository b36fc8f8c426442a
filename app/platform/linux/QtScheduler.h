#pragma once

#include "app/platform/Scheduler.h"

namespace tavrilune {

// Delayed and repeating main-thread work on Qt timers. A repeating job runs on a coarse
// timer, which Qt lets drift by 5 % of the interval to coalesce wake-ups. Needs the
// running QCoreApplication; main thread only.
class QtScheduler final : public Scheduler {
public:
    std::unique_ptr<ScheduledTask> schedule(double delaySeconds, std::function<void()> job) override;
    std::unique_ptr<ScheduledTask> scheduleRepeating(double intervalSeconds, double toleranceSeconds,
                                                     std::function<void()> job) override;
};

} // namespace tavrilune
