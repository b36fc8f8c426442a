#pragma once

#include <functional>
#include <memory>

namespace tavrilune {

// A job waiting on the main thread's run loop. Destroying the handle cancels the job;
// a job never runs after its handle is gone.
class ScheduledTask {
public:
    virtual ~ScheduledTask() = default;
};

// Delayed and repeating work on the main thread. The application runs it on Qt timers;
// tests move a manual clock and run what has come due. Main thread only.
class Scheduler {
public:
    virtual ~Scheduler() = default;

    // Runs `job` once, `delaySeconds` from now; 0 means the next turn of the run loop,
    // never inside this call.
    virtual std::unique_ptr<ScheduledTask> schedule(double delaySeconds, std::function<void()> job) = 0;

    // Runs `job` every `intervalSeconds` until cancelled; each firing may come up to
    // `toleranceSeconds` late so that wake-ups can be coalesced.
    virtual std::unique_ptr<ScheduledTask> scheduleRepeating(double intervalSeconds, double toleranceSeconds,
                                                             std::function<void()> job) = 0;
};

} // namespace tavrilune
