#pragma once

#include "core/support/MainExecutor.h"

namespace tavrilune {

// Runs posted work on the thread of the application object, as a queued call on it.
// Needs the QCoreApplication; work posted after it is gone is dropped.
class QtMainExecutor final : public MainExecutor {
public:
    void post(std::function<void()> job) override;
};

} // namespace tavrilune
