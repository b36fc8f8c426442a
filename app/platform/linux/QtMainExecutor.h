#pragma once

#include <atomic>
#include <cstdint>

#include "core/support/MainExecutor.h"

namespace tavrilune {

// Runs posted work on the thread of the application object, as a queued call on it.
// Needs the QCoreApplication; work posted after it is gone is dropped.
class QtMainExecutor final : public MainExecutor {
public:
    void post(std::function<void()> job) override;

    // Work posted so far, from any thread.
    std::uint64_t postedCount() const { return posted_.load(); }

private:
    std::atomic<std::uint64_t> posted_ = 0;
};

} // namespace tavrilune
