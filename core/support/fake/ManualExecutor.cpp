#include "core/support/fake/ManualExecutor.h"

namespace tavrilune {

void ManualExecutor::post(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
}

int ManualExecutor::drain() {
    int ran = 0;
    while (runOne()) {
        ++ran;
    }
    return ran;
}

bool ManualExecutor::runOne() {
    std::function<void()> job;
    {
        std::lock_guard lock(mutex_);
        if (jobs_.empty()) {
            return false;
        }
        job = std::move(jobs_.front());
        jobs_.pop_front();
    }
    // Run outside the lock: the job may post more work.
    job();
    return true;
}

std::size_t ManualExecutor::pendingCount() const {
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

} // namespace tavrilune
