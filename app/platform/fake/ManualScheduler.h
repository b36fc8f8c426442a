#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/platform/Scheduler.h"
#include "core/support/fake/ManualClock.h"

namespace tavrilune {

// A scheduler on a manual clock: nothing runs until the test moves time on.
class ManualScheduler final : public Scheduler {
public:
    explicit ManualScheduler(std::shared_ptr<ManualClock> clock);

    std::unique_ptr<ScheduledTask> schedule(double delaySeconds, std::function<void()> job) override;
    std::unique_ptr<ScheduledTask> scheduleRepeating(double intervalSeconds, double toleranceSeconds,
                                                     std::function<void()> job) override;

    // Moves the clock on by `seconds`, running each job that comes due on the way at
    // its own time; jobs due at the same time run in the order they were scheduled.
    void advance(double seconds);
    // Runs what is due now, including jobs those schedule for now.
    void runReady() { advance(0); }

    std::size_t pendingCount() const;

    struct Repeating {
        double intervalSeconds = 0;
        double toleranceSeconds = 0;
    };
    // The repeating jobs in force.
    std::vector<Repeating> repeatingTasks() const;

    struct State;

private:
    std::shared_ptr<ManualClock> clock_;
    std::shared_ptr<State> state_;
};

} // namespace tavrilune
