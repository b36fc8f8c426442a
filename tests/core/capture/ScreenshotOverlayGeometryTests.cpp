#include "core/capture/ScreenshotOverlayGeometry.h"

#include <cmath>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

namespace Geometry = ScreenshotOverlayGeometry;

TEST(ScreenshotOverlayGeometry, ViewRectsFlipAboutTheScreenFrameOfAnyScreen) {
    // The second of two screens side by side, 1080 points high.
    const ScreenshotRect frame{1920, 0, 1920, 1080};
    EXPECT_EQ(Geometry::viewRect({2020, 830, 200, 150}, frame), (ScreenshotViewRect{100, 100, 200, 150}));
    // A screen above the primary one.
    EXPECT_EQ(Geometry::viewRect({10, 1090, 20, 10}, {0, 1080, 800, 600}), (ScreenshotViewRect{10, 580, 20, 10}));
    // A region dragged down and left covers the same area as its standardised form.
    EXPECT_EQ(Geometry::viewRect({2220, 980, -200, -150}, frame), (ScreenshotViewRect{100, 100, 200, 150}));
}

TEST(ScreenshotOverlayGeometry, FramedLayersAreAtLeastOnePointAndKeepTheirMiddle) {
    EXPECT_EQ(Geometry::framed({10, 20, 0, 0}), (ScreenshotViewRect{9.5, 19.5, 1, 1}));
    EXPECT_EQ(Geometry::framed({10, 20, 0.5, 30}), (ScreenshotViewRect{9.75, 20, 1, 30}));
    EXPECT_EQ(Geometry::framed({10, 20, 40, 30}), (ScreenshotViewRect{10, 20, 40, 30}));
}

TEST(ScreenshotOverlayGeometry, TheDraggedRegionWinsOnlyWhileChoosing) {
    const ScreenshotRect confirmed{0, 0, 100, 100};
    const ScreenshotRect dragged{50, 50, 10, 10};
    EXPECT_EQ(Geometry::activeSelection(true, confirmed, dragged), dragged);
    EXPECT_EQ(Geometry::activeSelection(true, confirmed, std::nullopt), confirmed);
    EXPECT_EQ(Geometry::activeSelection(false, confirmed, dragged), confirmed);
    EXPECT_EQ(Geometry::activeSelection(false, std::nullopt, dragged), std::nullopt);
}

TEST(ScreenshotOverlayGeometry, CornersRingsAndFramesFollowTheStyle) {
    EXPECT_EQ(Geometry::cornerRadius(100, 40, 50), 20);
    EXPECT_EQ(Geometry::cornerRadius(100, 40, -3), 0);
    EXPECT_EQ(Geometry::cornerRadius(100, 40, 12), 12);
    EXPECT_FALSE(Geometry::showsPaddingRing(0.5));
    EXPECT_TRUE(Geometry::showsPaddingRing(0.6));
    EXPECT_EQ(Geometry::padding(-4), 0);
    EXPECT_DOUBLE_EQ(Geometry::ringCornerRadius(12, 60), 21);
    EXPECT_EQ(Geometry::frameLineWidth(true), 2.5);
    EXPECT_EQ(Geometry::frameLineWidth(false), 1.5);
    EXPECT_EQ(Geometry::handleSideLength(true), 9);
    EXPECT_EQ(Geometry::handleSideLength(false), 7);
}

TEST(ScreenshotOverlayGeometry, HandlesSitOnTheCornersAndEdgeMiddles) {
    const ScreenshotViewRect selection{10, 20, 100, 50};
    const struct {
        ScreenshotResizeHandle handle;
        Point centre;
    } cases[] = {
        {ScreenshotResizeHandle::top, {60, 20}},        {ScreenshotResizeHandle::bottom, {60, 70}},
        {ScreenshotResizeHandle::left, {10, 45}},       {ScreenshotResizeHandle::right, {110, 45}},
        {ScreenshotResizeHandle::topLeft, {10, 20}},    {ScreenshotResizeHandle::topRight, {110, 20}},
        {ScreenshotResizeHandle::bottomLeft, {10, 70}}, {ScreenshotResizeHandle::bottomRight, {110, 70}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(std::string(rawValue(entry.handle)));
        EXPECT_EQ(Geometry::handleCenter(entry.handle, selection), entry.centre);
    }
}

TEST(ScreenshotOverlayGeometry, TheSizeBadgeRoundsHalvesAwayAndKeepsOffTheTopEdge) {
    EXPECT_EQ(Geometry::sizeBadgeText(100.4, 50.5), "100 \u00D7 51");
    EXPECT_EQ(Geometry::sizeBadgeText(0.5, 1919.49), "1 \u00D7 1919");
    EXPECT_EQ(Geometry::sizeBadgeText(NAN, 3), "0 \u00D7 3");
    EXPECT_EQ(Geometry::sizeBadgeCenter({100, 200, 50, 10}, 24), (Point{125, 160}));
    EXPECT_EQ(Geometry::sizeBadgeCenter({100, 0, 50, 10}, 24), (Point{125, 14}));
}

TEST(ScreenshotOverlayGeometry, TheStatusCapsuleStepsAboveAToolbarItWouldCover) {
    const Size capsule{120, 30};
    // A toolbar under a selection high on the screen, one pushed to the bottom edge, and
    // one beside the capsule's place.
    EXPECT_EQ(Geometry::statusCapsuleCenter(1920, 1080, capsule, std::nullopt), (Point{960, 1040}));
    EXPECT_EQ(Geometry::statusCapsuleCenter(1920, 1080, capsule, ScreenshotViewRect{600, 400, 720, 90}),
              (Point{960, 1040}));
    EXPECT_EQ(Geometry::statusCapsuleCenter(1920, 1080, capsule, ScreenshotViewRect{600, 983, 720, 90}),
              (Point{960, 960}));
    EXPECT_EQ(Geometry::statusCapsuleCenter(1920, 1080, capsule, ScreenshotViewRect{1100, 983, 720, 90}),
              (Point{960, 1040}));
    // Touching edges do not count as covering.
    EXPECT_EQ(Geometry::statusCapsuleCenter(1920, 1080, capsule, ScreenshotViewRect{600, 1055, 720, 20}),
              (Point{960, 1040}));
}

} // namespace
} // namespace tavrilune
