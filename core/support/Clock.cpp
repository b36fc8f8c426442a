#include "core/support/Clock.h"

#include <ctime>

namespace tavrilune {

namespace {

double readSeconds(clockid_t clock) {
    timespec now{};
    ::clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

} // namespace

Date SystemClock::now() const { return Date::fromSecondsSince1970(readSeconds(CLOCK_REALTIME)); }

double SystemClock::monotonicSeconds() const { return readSeconds(CLOCK_MONOTONIC); }

} // namespace tavrilune
