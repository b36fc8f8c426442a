#include "core/support/Clock.h"
#include "core/support/fake/ManualClock.h"

#include <ctime>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

TEST(SystemClockTest, ReadsWallAndMonotonicTime) {
    // Read around it with the same clock: std::time() reads the coarse clock, which may still
    // show the second before the one the precise clock has just entered.
    const auto seconds = [] {
        timespec at{};
        ::clock_gettime(CLOCK_REALTIME, &at);
        return static_cast<double>(at.tv_sec) + static_cast<double>(at.tv_nsec) / 1e9;
    };
    SystemClock clock;
    const double before = seconds();
    const Date now = clock.now();
    const double after = seconds();
    EXPECT_GE(now.secondsSince1970, before);
    EXPECT_LE(now.secondsSince1970, after);

    const double first = clock.monotonicSeconds();
    EXPECT_GE(clock.monotonicSeconds(), first);
}

TEST(ManualClockTest, MovesOnlyWhenTold) {
    ManualClock clock(Date::fromSecondsSince1970(100));
    const double monotonic = clock.monotonicSeconds();
    clock.advance(2.5);
    EXPECT_EQ(clock.now(), Date::fromSecondsSince1970(102.5));
    EXPECT_EQ(clock.monotonicSeconds(), monotonic + 2.5);

    // Setting the wall clock (the user changed the time) leaves durations alone.
    clock.setNow(Date::fromSecondsSince1970(50));
    EXPECT_EQ(clock.now(), Date::fromSecondsSince1970(50));
    EXPECT_EQ(clock.monotonicSeconds(), monotonic + 2.5);
}

} // namespace
} // namespace tavrilune
