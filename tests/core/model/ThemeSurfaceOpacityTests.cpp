#include "core/model/ThemeSurfaceOpacity.h"

#include <limits>

#include <gtest/gtest.h>

#include "tests/core/model/ModelTestSupport.h"

namespace tavrilune {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
using testing::kNaN;

TEST(ThemeSurfaceOpacityTests, SolidityIsClampedAndDamagedValuesGiveZero) {
    struct Case {
        double solidity;
        double clamped;
    };
    const Case cases[] = {
        {0, 0}, {-1, 0}, {-0.2, 0}, {kNaN, 0}, {0.5, 0.5}, {1, 1}, {2, 1}, {kInf, 0}, {-kInf, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ThemeSurfaceOpacity::clamped(c.solidity), c.clamped) << c.solidity;
    }
}

TEST(ThemeSurfaceOpacityTests, SolidityMovesOpacityTowardOpaque) {
    struct Case {
        double opacity;
        double solidity;
        double alpha;
    };
    const Case cases[] = {
        {0.4, 0.5, 0.7},  {0.4, 0, 0.4},     {0.4, 1, 1},      {0.4, 2, 1},      {0.4, -1, 0.4},
        {0.4, kInf, 0.4}, {0.4, kNaN, 0.4},  {1.3, 0, 1},      {-0.5, 0.5, 0.5}, {0, 0.25, 0.25},
        {kInf, 0, 1},     {-kInf, 0.5, 0.5}, {kNaN, 0.5, 0.5},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(ThemeSurfaceOpacity::alpha(c.opacity, c.solidity), c.alpha)
            << c.opacity << " with " << c.solidity;
    }
}

} // namespace
} // namespace tavrilune
