#pragma once

#include <coroutine>
#include <functional>
#include <optional>
#include <utility>

#include "app/persistence/PersistenceResult.h"

namespace tavrilune {

// Lets a main-thread coroutine wait for one asynchronous persistence job:
//
//     PersistenceResult<HistoryUsage> usage =
//         co_await awaitPersistence<HistoryUsage>([&](auto done) { coordinator.fetchUsage(std::move(done)); });
//
// `start` runs at once, inside the suspension, and must hand the completion to the
// job; the coroutine resumes when the main executor delivers the outcome. A completion
// that is dropped without running leaves the coroutine suspended for good.
template <typename T>
class PersistenceAwaiter {
public:
    explicit PersistenceAwaiter(std::function<void(PersistenceCompletion<T>)> start) : start_(std::move(start)) {}

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> waiting) {
        start_([this, waiting](PersistenceResult<T> result) {
            result_.emplace(std::move(result));
            waiting.resume();
        });
    }

    PersistenceResult<T> await_resume() { return std::move(*result_); }

private:
    std::function<void(PersistenceCompletion<T>)> start_;
    std::optional<PersistenceResult<T>> result_;
};

template <typename T>
PersistenceAwaiter<T> awaitPersistence(std::function<void(PersistenceCompletion<T>)> start) {
    return PersistenceAwaiter<T>(std::move(start));
}

} // namespace tavrilune
