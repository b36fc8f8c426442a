#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "app/state/AppState.h"
#include "core/support/MainExecutor.h"
#include "core/support/fake/ManualExecutor.h"

namespace tavrilune::testing {

// Runs the store's queued persistence jobs, delivers their completions on the manual
// executor and runs the background jobs collected in `detached`, until nothing more comes.
inline void settleStore(AppState* state, ManualExecutor& executor, std::vector<std::function<void()>>& detached) {
    for (;;) {
        if (state) {
            // A synchronous job waits for every job queued before it.
            (void)state->databasePersistence().isUsingSQLite();
        }
        int ran = executor.drain();
        std::vector<std::function<void()>> jobs = std::move(detached);
        detached.clear();
        for (auto& job : jobs) {
            job();
            ++ran;
        }
        if (ran == 0) {
            return;
        }
    }
}

} // namespace tavrilune::testing
