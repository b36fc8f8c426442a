#pragma once

#include <coroutine>
#include <functional>
#include <memory>
#include <stop_token>
#include <utility>

#include "app/platform/Scheduler.h"
#include "core/support/CancellationError.h"

namespace tavrilune {

// One of the controller's recording coroutines (the prepare, export and zoom tasks),
// which the controller can tell to stop. A cancel requests the stop token handed to the
// task's background jobs and wakes the wait the task is in, which then throws
// CancellationError. Main thread only.
class RecordingTask {
public:
    void cancel() {
        if (stop_.stop_requested()) {
            return;
        }
        stop_.request_stop();
        if (std::function<void()> wake = std::exchange(wake_, {})) {
            wake();
        }
    }
    bool isCancelled() const { return stop_.stop_requested(); }
    void throwIfCancelled() const {
        if (isCancelled()) {
            throw CancellationError();
        }
    }
    std::stop_token stopToken() const { return stop_.get_token(); }
    // What ends the wait under way early; nothing when it cannot be ended.
    void setWake(std::function<void()> wake) { wake_ = std::move(wake); }

private:
    std::stop_source stop_;
    std::function<void()> wake_;
};

// Waits `seconds` on the scheduler; a cancel of the task ends the wait at once with
// CancellationError, as does a task cancelled before the wait. Copies share one wait.
class RecordingSleep {
public:
    RecordingSleep(Scheduler& scheduler, double seconds, std::shared_ptr<RecordingTask> task)
        : wait_(std::make_shared<Wait>(scheduler, seconds, std::move(task))) {}

    bool await_ready() const noexcept { return wait_->task->isCancelled(); }
    void await_suspend(std::coroutine_handle<> waiting) {
        // Whichever comes first resumes; the other is disarmed before the resumption.
        Wait* wait = wait_.get();
        wait->task->setWake([wait, waiting] {
            wait->timer.reset();
            waiting.resume();
        });
        wait->timer = wait->scheduler.schedule(wait->seconds, [wait, waiting] {
            wait->task->setWake({});
            waiting.resume();
        });
    }
    void await_resume() const { wait_->task->throwIfCancelled(); }

private:
    struct Wait {
        Wait(Scheduler& scheduler, double seconds, std::shared_ptr<RecordingTask> task)
            : scheduler(scheduler), seconds(seconds), task(std::move(task)) {}
        ~Wait() { task->setWake({}); }

        Scheduler& scheduler;
        double seconds;
        std::shared_ptr<RecordingTask> task;
        std::unique_ptr<ScheduledTask> timer;
    };

    std::shared_ptr<Wait> wait_;
};

} // namespace tavrilune
