#include "core/support/SaturatingMath.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kTwoTo63 = 9223372036854775808.0;

TEST(SaturatingMathTest, ConversionsStickAtTheLimitsAndTakeNaNAsZero) {
    struct Case {
        double value;
        std::int64_t truncated;
        std::int64_t rounded;
    };
    const Case cases[] = {
        {std::nan(""), 0, 0},    {3.5, 3, 4},         {-3.5, -3, -4},          {kTwoTo63, kMax, kMax},
        {-kTwoTo63, kMin, kMin}, {1e300, kMax, kMax}, {kInfinity, kMax, kMax}, {-kInfinity, kMin, kMin},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SaturatingMath::toInt64(c.value), c.truncated) << c.value;
        EXPECT_EQ(SaturatingMath::rounded(c.value), c.rounded) << c.value;
    }
}

TEST(SaturatingMathTest, SumsAndProductsStickAtTheLimitOfTheirSign) {
    EXPECT_EQ(SaturatingMath::add(2, 3), 5);
    EXPECT_EQ(SaturatingMath::add(kMax, 1), kMax);
    EXPECT_EQ(SaturatingMath::add(kMin, -1), kMin);
    EXPECT_EQ(SaturatingMath::multiply(-4, 5), -20);
    EXPECT_EQ(SaturatingMath::multiply(kMax, 2), kMax);
    EXPECT_EQ(SaturatingMath::multiply(kMax, -2), kMin);
    EXPECT_EQ(SaturatingMath::multiply(kMin, -1), kMax);
}

TEST(SaturatingMathTest, ClampedHoldsValuesInsideTheBoundsAndNaNAtTheLowerOne) {
    const double cases[][2] = {
        {0.25, 0.25}, {0, 0}, {1, 1}, {-1, 0}, {2, 1}, {-kInfinity, 0}, {kInfinity, 1}, {std::nan(""), 0},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(SaturatingMath::clamped(value, 0, 1), expected) << value;
    }
}

} // namespace
} // namespace tavrilune
