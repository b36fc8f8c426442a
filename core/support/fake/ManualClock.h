#pragma once

#include "core/support/Clock.h"
#include "core/support/Date.h"

namespace tavrilune {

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
