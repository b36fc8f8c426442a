#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "app/state/PersistenceAwait.h"
#include "core/support/MainExecutor.h"

namespace tavrilune {

// Lets a main-thread coroutine wait for a job that runs on a background thread:
//
//     PersistenceResult<Prepared> prepared = co_await awaitDetached<Prepared>(runDetached, executor, job);
//
// `job` runs through `runDetached`; what it returns or throws comes back through the
// main executor, so the coroutine always resumes on the main thread. The job must touch
// nothing the main thread owns.
template <typename T>
PersistenceAwaiter<T> awaitDetached(std::function<void(std::function<void()>)> runDetached,
                                    std::shared_ptr<MainExecutor> executor, std::function<T()> job) {
    return PersistenceAwaiter<T>([runDetached = std::move(runDetached), executor = std::move(executor),
                                  job = std::move(job)](PersistenceCompletion<T> done) mutable {
        runDetached([executor, job, done = std::move(done)]() mutable {
            PersistenceResult<T> result = PersistenceResult<T>::capture(job);
            executor->post([done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); });
        });
    });
}

} // namespace tavrilune
