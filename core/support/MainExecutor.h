#pragma once

#include <functional>

namespace tavrilune {

// Runs work on the main thread. The application posts to the Qt event loop; tests use
// ManualExecutor and drain it when they choose.
class MainExecutor {
public:
    virtual ~MainExecutor() = default;
    // Queues `job`; safe from any thread. It runs later, never inside this call.
    virtual void post(std::function<void()> job) = 0;
};

} // namespace tavrilune
