#pragma once

#include <chrono>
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
        for (auto& job : jobs) {
            job();
        }
    }
    // Runs the jobs queued now; how many ran.
    std::size_t runQueued() {
        std::vector<std::function<void()>> jobs;
        {
            const std::lock_guard lock(mutex_);
            jobs.swap(jobs_);
            ran_ += jobs.size();
        }
        for (auto& job : jobs) {
            job();
        }
        return jobs.size();
    }
    // Waits until a job is queued; false when none came within `patience`, which only a
    // hung worker would take.
    bool waitForPost(std::chrono::seconds patience = std::chrono::seconds(30)) {
        std::unique_lock lock(mutex_);
        return posted_.wait_for(lock, patience, [&] { return !jobs_.empty(); });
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
