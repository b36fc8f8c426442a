#include "core/capture/ScreenshotArrowGeometry.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

void expectNear(Point actual, Point expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

TEST(ScreenshotArrowGeometry, HeadShrinksToItsShareOfShortArrows) {
    // Length 10 along x: a head of 20 is cut to 4.5; at 45° the wings are 4.5 out.
    const auto arrow = ScreenshotArrowGeometry::layout(0, 0, 10, 0, 20, std::numbers::pi / 4);
    ASSERT_TRUE(arrow);
    expectNear(arrow->tip, {10, 0});
    expectNear(arrow->shaftEnd, {5.5, 0});
    expectNear(arrow->left, {5.5, 4.5});
    expectNear(arrow->right, {5.5, -4.5});
    EXPECT_EQ(ScreenshotArrowGeometry::headPoints(0, 0, 10, 0, 20, std::numbers::pi / 4),
              std::pair(arrow->left, arrow->right));

    EXPECT_FALSE(ScreenshotArrowGeometry::layout(0, 0, 0.00005, 0, 20, 0.4));
    EXPECT_FALSE(ScreenshotArrowGeometry::layout(0, 0, 10, 0, 0.00005, 0.4));
    EXPECT_FALSE(ScreenshotArrowGeometry::headPoints(3, 3, 3, 3, 20, 0.4));
}

TEST(ScreenshotArrowGeometry, ZeroHeadAngleFoldsBothWingsOntoTheShaftEnd) {
    const auto arrow = ScreenshotArrowGeometry::layout(0, 0, 0, 100, 12, 0);
    ASSERT_TRUE(arrow);
    expectNear(arrow->shaftEnd, {0, 88});
    expectNear(arrow->left, arrow->shaftEnd);
    expectNear(arrow->right, arrow->shaftEnd);
}

TEST(ScreenshotCurvedArrowGeometry, NewArrowsBendBackWhenDrawnLeftwards) {
    using ScreenshotCurvedArrowGeometry::curvature;
    EXPECT_EQ(curvature(100, 0, 0, 0, 0.28), -0.28);
    EXPECT_EQ(curvature(0, 0, 0, 100, 0.28), 0.28);
    EXPECT_EQ(curvature(0, 0, 100, 0, 0.28), 0.28);
    EXPECT_EQ(curvature(5, 5, 5, 5, 0.28), 0.28);
}

TEST(ScreenshotCurvedArrowGeometry, ControlPointLiesOnTheNormalAndFlipsWithTheAxis) {
    using ScreenshotCurvedArrowGeometry::controlPoint;
    expectNear(controlPoint(4, 7, 4, 7, 0.28, false), {4, 7});

    // A chord of length 100 along x: the midpoint pushed by 28 along (0, -1), or along
    // (0, 1) with the y axis up, which is the same side on screen.
    const Point down = controlPoint(0, 0, 100, 0, 0.28, false);
    const Point up = controlPoint(0, 0, 100, 0, 0.28, true);
    expectNear(down, {50, -28});
    expectNear(up, {50, 28});

    // Mirror images across a slanted chord too: equal distance, opposite sides.
    const Point a = controlPoint(10, 20, 70, 100, 0.2, false);
    const Point b = controlPoint(10, 20, 70, 100, 0.2, true);
    expectNear({(a.x + b.x) / 2, (a.y + b.y) / 2}, {40, 60});
}

TEST(ScreenshotCurvedArrowGeometry, SamplesRunFromStartToEndWithAtLeastTwoSegments) {
    for (const int segments : {0, 1}) {
        const auto points = ScreenshotCurvedArrowGeometry::samplePoints(0, 0, 100, 0, 0.28, segments);
        ASSERT_EQ(points.size(), 3u);
        expectNear(points[0], {0, 0});
        // Halfway along a quadratic curve: halfway between the chord and the control point.
        expectNear(points[1], {50, -14});
        expectNear(points[2], {100, 0});
    }
    EXPECT_EQ(ScreenshotCurvedArrowGeometry::samplePoints(0, 0, 1, 1, 0, 16).size(), 17u);
}

} // namespace
} // namespace tavrilune
