#include "core/support/ParallelPieces.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace tavrilune {

namespace {

// Shared with the helpers, which may start after the run has returned: they then find
// every index taken and never touch the piece.
struct Run {
    explicit Run(std::size_t count, const std::function<void(std::size_t)>& piece) : count(count), piece(&piece) {}

    // Takes and runs pieces until none is left.
    void work() {
        for (;;) {
            const std::size_t index = next.fetch_add(1);
            if (index >= count) {
                return;
            }
            if (!failed.load()) {
                try {
                    (*piece)(index);
                } catch (...) {
                    const std::lock_guard lock(mutex);
                    if (!error) {
                        error = std::current_exception();
                    }
                    failed.store(true);
                }
            }
            const std::lock_guard lock(mutex);
            if (++finished == count) {
                allFinished.notify_all();
            }
        }
    }

    const std::size_t count;
    const std::function<void(std::size_t)>* piece;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex mutex;
    std::condition_variable allFinished;
    std::size_t finished = 0;
    std::exception_ptr error;
};

} // namespace

ParallelPieces::ParallelPieces(Submit submit, std::size_t maxHelpers)
    : submit_(std::move(submit)), maxHelpers_(maxHelpers) {}

std::size_t ParallelPieces::defaultHelperCount() {
    const unsigned processors = std::thread::hardware_concurrency();
    return processors > 1 ? processors - 1 : 1;
}

int ParallelPieces::allowedProcessors() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        return std::max(CPU_COUNT(&allowed), 1);
    }
    return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
}

void ParallelPieces::run(std::size_t count, const std::function<void(std::size_t index)>& piece) const {
    if (count == 0) {
        return;
    }
    const auto shared = std::make_shared<Run>(count, piece);
    if (submit_) {
        const std::size_t helpers = std::min(count - 1, maxHelpers_);
        for (std::size_t i = 0; i < helpers; ++i) {
            submit_([shared] { shared->work(); });
        }
    }
    shared->work();
    // Every piece has been taken; those still running are on threads that are running them.
    std::unique_lock lock(shared->mutex);
    shared->allFinished.wait(lock, [&] { return shared->finished == count; });
    if (shared->error) {
        std::rethrow_exception(shared->error);
    }
}

} // namespace tavrilune
