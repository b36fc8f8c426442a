#pragma once

#include "core/support/Date.h"

namespace tavrilune {

// The time of day and a monotonic time, injected so that nothing waits on real time
// in tests.
class Clock {
public:
    virtual ~Clock() = default;
    // Wall-clock time.
    virtual Date now() const = 0;
    // Seconds on a monotonic clock with an arbitrary origin; for durations and timeouts.
    virtual double monotonicSeconds() const = 0;
};

class SystemClock final : public Clock {
public:
    Date now() const override;
    double monotonicSeconds() const override;
};

} // namespace tavrilune
