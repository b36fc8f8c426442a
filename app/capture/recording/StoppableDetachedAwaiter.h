#pragma once

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>

#include "app/persistence/PersistenceResult.h"
#include "core/support/MainExecutor.h"

namespace tavrilune {

// Lets a main-thread coroutine wait for a job on a background thread that can be told
// to stop:
//
//     PersistenceResult<void> done = co_await StoppableDetachedAwaiter<void>(runDetached, executor, job);
//
// `job` gets a stop token. What it returns or throws comes back through the main
// executor. When the waiting coroutine is destroyed while it waits (its task was
// cancelled), the job is asked to stop and its outcome is dropped.
template <typename T>
class StoppableDetachedAwaiter {
public:
    using Runner = std::function<void(std::function<void()>)>;
    using Job = std::function<T(std::stop_token)>;

    StoppableDetachedAwaiter(Runner runDetached, std::shared_ptr<MainExecutor> executor, Job job)
        : runDetached_(std::move(runDetached)),
          executor_(std::move(executor)),
          job_(std::move(job)),
          state_(std::make_shared<State>()) {}
    StoppableDetachedAwaiter(const StoppableDetachedAwaiter&) = delete;
    StoppableDetachedAwaiter& operator=(const StoppableDetachedAwaiter&) = delete;

    ~StoppableDetachedAwaiter() {
        if (!state_->result) {
            state_->waiting = {};
            state_->stop.request_stop();
        }
    }

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> waiting) {
        state_->waiting = waiting;
        runDetached_([state = state_, executor = executor_, job = std::move(job_)]() mutable {
            auto body = [&] { return job(state->stop.get_token()); };
            PersistenceResult<T> result = PersistenceResult<T>::capture(body);
            executor->post([state, result = std::move(result)]() mutable {
                state->result.emplace(std::move(result));
                if (auto waiting = std::exchange(state->waiting, {})) {
                    waiting.resume();
                }
            });
        });
    }

    PersistenceResult<T> await_resume() { return std::move(*state_->result); }

private:
    // Shared with the job: `waiting` and `result` are touched on the main thread only.
    struct State {
        std::stop_source stop;
        std::coroutine_handle<> waiting;
        std::optional<PersistenceResult<T>> result;
    };

    Runner runDetached_;
    std::shared_ptr<MainExecutor> executor_;
    Job job_;
    std::shared_ptr<State> state_;
};

} // namespace tavrilune
