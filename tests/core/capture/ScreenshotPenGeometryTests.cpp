#include "core/capture/ScreenshotPenGeometry.h"
#include "core/capture/ScreenshotStrokeWidth.h"
#include "core/capture/ScreenshotStyle.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

using Points = std::vector<ScreenshotPoint>;
using ScreenshotPenGeometry::resampled;
using ScreenshotPenGeometry::smoothed;

TEST(ScreenshotLineGeometry, AxisAlignedPrefersHorizontalAtFortyFiveDegrees) {
    EXPECT_EQ(ScreenshotLineGeometry::axisAligned({0, 0}, {5, 5}), (Point{5, 0}));
    EXPECT_EQ(ScreenshotLineGeometry::axisAligned({0, 0}, {4, 5}), (Point{0, 5}));
    EXPECT_EQ(ScreenshotLineGeometry::axisAligned({10, 10}, {3, 11}), (Point{3, 10}));
}

TEST(ScreenshotLineGeometry, DashesScaleWithWidthsOfAtLeastOne) {
    EXPECT_EQ(ScreenshotLineGeometry::dashPattern(0.5), (std::array<double, 2>{1.5, 2.5}));
    EXPECT_EQ(ScreenshotLineGeometry::dashPattern(4), (std::array<double, 2>{6, 10}));
    EXPECT_EQ(ScreenshotLineGeometry::dashPattern(NAN), (std::array<double, 2>{1.5, 2.5}));
}

TEST(ScreenshotPenGeometry, ResamplesAtEqualArcLengthSpacing) {
    const auto along = resampled({{0, 0}, {10, 0}}, 3);
    EXPECT_EQ(along, (Points{{0, 0}, {3, 0}, {6, 0}, {9, 0}, {10, 0}}));

    // Marks carry across corners: 4 along x, then 2 more up the y segment.
    const auto corner = resampled({{0, 0}, {4, 0}, {4, 4}}, 3);
    ASSERT_EQ(corner.size(), 4u);
    EXPECT_EQ(corner[1], (ScreenshotPoint{3, 0}));
    EXPECT_EQ(corner[2], (ScreenshotPoint{4, 2}));
    EXPECT_EQ(corner[3], (ScreenshotPoint{4, 4}));

    // A final step under 1 % of the spacing adds no end point.
    EXPECT_EQ(resampled({{0, 0}, {9.02, 0}}, 3).size(), 4u);

    EXPECT_EQ(resampled({{1, 2}}, 3), (Points{{1, 2}}));
    EXPECT_EQ(resampled({{0, 0}, {5, 0}}, 0), (Points{{0, 0}, {5, 0}}));
    EXPECT_EQ(resampled({{0, 0}, {5, 0}}, NAN), (Points{{0, 0}, {5, 0}}));
    EXPECT_EQ(resampled({{7, 7}, {7, 7}}, 3), (Points{{7, 7}}));
}

TEST(ScreenshotPenGeometry, LongStrokesWidenTheSpacingToAboutSixThousandSteps) {
    const auto points = resampled({{0, 0}, {100000, 0}}, 1);
    EXPECT_GE(points.size(), 6000u);
    EXPECT_LE(points.size(), 6002u);
    EXPECT_NEAR(points[1].x, 100000.0 / 6000, 1e-9);
    EXPECT_NEAR(points.back().x, 100000, 1e-6);
}

TEST(ScreenshotPenGeometry, SmoothingAveragesCentredWindowsAndKeepsTheEnds) {
    EXPECT_EQ(smoothed({{0, 0}, {1, 5}}, 4), (Points{{0, 0}, {1, 5}}));
    EXPECT_EQ(smoothed({{0, 0}, {1, 5}, {2, 0}}, 0), (Points{{0, 0}, {1, 5}, {2, 0}}));

    const Points zigzag{{0.1, 0}, {1, 9}, {2, 0}, {3, 9}, {4, 0}, {5, 9}, {6.3, 0}};
    const auto smooth = smoothed(zigzag, 2);
    ASSERT_EQ(smooth.size(), zigzag.size());
    EXPECT_EQ(smooth.front(), zigzag.front());
    EXPECT_EQ(smooth.back(), zigzag.back());
    // Index 1 can only reach one neighbour each side; index 3 reaches two.
    EXPECT_NEAR(smooth[1].y, 3, 1e-12);
    EXPECT_NEAR(smooth[3].y, 27.0 / 5, 1e-12);
    EXPECT_NEAR(smooth[3].x, 3, 1e-12);
}

TEST(ScreenshotPenGeometry, WaveRunsAlongTheLineAndFlipsWithTheAxis) {
    // Width 2: wave length 12 and amplitude 2.4.
    const auto down = ScreenshotLineGeometry::wavePoints(0, 0, 100, 0, 2, false);
    const auto up = ScreenshotLineGeometry::wavePoints(0, 0, 100, 0, 2, true);
    ASSERT_GT(down.size(), 100u);
    ASSERT_EQ(down.size(), up.size());
    EXPECT_NEAR(down.front().y, 0, 1e-9);
    EXPECT_NEAR(down.back().y, 0, 1e-9);
    EXPECT_NEAR(down.back().x, 100, 1e-9);

    double peak = 0;
    std::size_t nearest = 0;
    for (std::size_t i = 0; i < down.size(); ++i) {
        peak = std::max(peak, std::abs(down[i].y));
        EXPECT_NEAR(down[i].y, -up[i].y, 1e-9);
        if (std::abs(down[i].x - 39) < std::abs(down[nearest].x - 39)) {
            nearest = i;
        }
    }
    // 39 is a quarter wave past three whole waves: a crest of full amplitude toward
    // negative y, up on a y-down screen, as positive y is up on a y-up one.
    EXPECT_NEAR(down[nearest].y, -2.4, 0.05);
    EXPECT_NEAR(peak, 2.4, 0.05);
}

TEST(ScreenshotPenGeometry, StrokeAndWaveOfTooFewPointsAreJustThePoints) {
    EXPECT_TRUE(ScreenshotPenGeometry::strokePoints({}, 3).empty());
    EXPECT_EQ(ScreenshotPenGeometry::wavePoints({{2, 2}, {2, 2}}, 3, false), (Points{{2, 2}}));
    EXPECT_EQ(ScreenshotPenGeometry::length({{0, 0}}), 0);
    EXPECT_EQ(ScreenshotPenGeometry::length({{0, 0}, {3, 4}, {3, 10}}), 11);
}

TEST(ScreenshotStrokeWidth, PresetsStopAtBothEnds) {
    EXPECT_FALSE(fromIntegerRawValue<ScreenshotStrokeWidth>(0));
    EXPECT_FALSE(fromIntegerRawValue<ScreenshotStrokeWidth>(6));
    EXPECT_EQ(fromIntegerRawValue<ScreenshotStrokeWidth>(4), ScreenshotStrokeWidth::thick);
    EXPECT_EQ(next(ScreenshotStrokeWidth::bold), std::nullopt);
    EXPECT_EQ(previous(ScreenshotStrokeWidth::thin), std::nullopt);
    EXPECT_EQ(next(ScreenshotStrokeWidth::thin), ScreenshotStrokeWidth::regular);
    EXPECT_EQ(normalizedWidth(defaultScreenshotStrokeWidth), ScreenshotStyle::defaultStrokeWidthNormalized);
    EXPECT_EQ(title(ScreenshotStrokeWidth::bold), "特粗");
}

} // namespace
} // namespace tavrilune
