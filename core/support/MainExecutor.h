#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace tavrilune {

// Runs work on the main thread. The application posts to the Qt event loop; tests use
// ManualExecutor and drain it when they choose.
class MainExecutor {
public:
    virtual ~MainExecutor() = default;
    // Queues `job`; safe from any thread. It runs later, never inside this call.
    virtual void post(std::function<void()> job) = 0;
};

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
