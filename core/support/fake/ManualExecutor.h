#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

#include "core/support/MainExecutor.h"

namespace tavrilune {

// Runs posted jobs only when the test drains it.
class ManualExecutor final : public MainExecutor {
public:
    void post(std::function<void()> job) override;
    // Runs queued jobs, including ones they queue, until none is left; returns how many ran.
    int drain();
    // Runs the oldest queued job; false when none was queued.
    bool runOne();
    std::size_t pendingCount() const;

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> jobs_;
};

} // namespace tavrilune
