#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

#include "core/support/MainExecutor.h"

namespace tavrilune::testing {

// Queues work posted from any thread, as the main thread would, and lets the test wait
// for a number of posts before it runs them. Waiting is on a condition, never a clock.
class WaitableExecutor final : public MainExecutor {
public:
    void post(std::function<void()> job) override {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        posted_.notify_all();
    }
    // Waits until `count` jobs were posted in all, then runs every queued one.
    void drainAfter(std::size_t count) {
        std::vector<std::function<void()>> jobs;
        {
            std::unique_lock lock(mutex_);
            posted_.wait(lock, [&] { return ran_ + jobs_.size() >= count; });
            jobs.swap(jobs_);
            ran_ += jobs.size();
        }
        for (auto& job : jobs) job();
    }
    std::size_t postedCount() const {
        const std::lock_guard lock(mutex_);
        return ran_ + jobs_.size();
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::vector<std::function<void()>> jobs_;
    std::size_t ran_ = 0;
};

} // namespace tavrilune::testing
