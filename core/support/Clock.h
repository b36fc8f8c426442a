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

// A clock that moves only when told to.
class ManualClock final : public Clock {
public:
    explicit ManualClock(Date start = Date::fromSecondsSince1970(1'700'000'000)) : now_(start) {}

    Date now() const override { return now_; }
    double monotonicSeconds() const override { return monotonic_; }

    void advance(double seconds) {
        now_ = now_.addingSeconds(seconds);
        monotonic_ += seconds;
    }
    void setNow(Date date) { now_ = date; }

private:
    Date now_;
    double monotonic_ = 1000.0;
};

} // namespace tavrilune
