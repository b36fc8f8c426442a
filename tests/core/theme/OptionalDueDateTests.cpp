#include "core/theme/OptionalDueDate.h"

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

class OptionalDueDateTests : public ::testing::Test {
protected:
    Calendar calendar_{"Asia/Shanghai"};
    // 2026-05-03 15:20:07 in Shanghai.
    Date now_ = calendar_.date({2026, 5, 3, 15, 20, 7, 0});
    Date startOfToday_ = calendar_.date({2026, 5, 3, 0, 0, 0, 0});
};

TEST_F(OptionalDueDateTests, SwitchingOnGivesTheStartOfTodayUnlessADateIsSet) {
    EXPECT_EQ(OptionalDueDate::switched(std::nullopt, true, now_, calendar_), startOfToday_);
    const Date existing = calendar_.date({2026, 6, 1, 9, 30, 0, 0});
    EXPECT_EQ(OptionalDueDate::switched(existing, true, now_, calendar_), existing);
    EXPECT_EQ(OptionalDueDate::switched(existing, false, now_, calendar_), std::nullopt);
}

TEST_F(OptionalDueDateTests, OffThenOnForgetsTheClearedDate) {
    const Date existing = calendar_.date({2026, 6, 1, 9, 30, 0, 0});
    const auto off = OptionalDueDate::switched(existing, false, now_, calendar_);
    EXPECT_EQ(OptionalDueDate::switched(off, true, now_, calendar_), startOfToday_);
}

TEST_F(OptionalDueDateTests, PickingADayKeepsTheTimeOfDay) {
    const Date existing = calendar_.date({2026, 6, 1, 9, 30, 0, 0});
    EXPECT_EQ(OptionalDueDate::pickingDay(existing, 2026, 6, 14, now_, calendar_),
              calendar_.date({2026, 6, 14, 9, 30, 0, 0}));
    EXPECT_EQ(OptionalDueDate::pickingDay(std::nullopt, 2026, 6, 14, now_, calendar_),
              calendar_.date({2026, 6, 14, 15, 20, 7, 0}));
    EXPECT_EQ(OptionalDueDate::dayText(existing, calendar_), "2026/6/1");
}

} // namespace
} // namespace tavrilune
