#include "app/platform/ScreenGeometry.h"

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

// A 1920 × 1080 primary screen with a second screen of 1280 × 1024 to its left whose
// top is 200 pixels higher, so the virtual screen starts at (-1280, -200).
const ScreenGeometry geometry(Rect(0, 0, 1920, 1080));

TEST(ScreenGeometryTest, RectanglesFlipAroundThePrimaryScreensBottomEdge) {
    struct Case {
        Rect windowSystem;
        Rect desktop;
    };
    for (const Case& test : {
             Case{Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1080)},
             Case{Rect(0, 835, 1920, 245), Rect(0, 0, 1920, 245)},     // a bottom drawer
             Case{Rect(1360, 0, 560, 1080), Rect(1360, 0, 560, 1080)}, // a right drawer
             Case{Rect(0, 0, 1920, 245), Rect(0, 835, 1920, 245)},      // a top drawer
             Case{Rect(-1280, -200, 1280, 1024), Rect(-1280, 256, 1280, 1024)},
         }) {
        EXPECT_EQ(geometry.toDesktop(test.windowSystem), test.desktop);
        EXPECT_EQ(geometry.toWindowSystem(test.desktop), test.windowSystem);
    }
}

TEST(ScreenGeometryTest, PrimaryScreenAwayFromTheOriginMovesTheDesktopOrigin) {
    const ScreenGeometry shifted(Rect(1280, 200, 1920, 1080));
    EXPECT_EQ(shifted.toDesktop(Point{1280, 1280}), (Point{0, 0}));
    EXPECT_EQ(shifted.toDesktop(Rect(0, 0, 1280, 1024)), Rect(-1280, 256, 1280, 1024));
    EXPECT_EQ(shifted.toWindowSystem(Point{0, 0}), (Point{1280, 1280}));
}

TEST(ScreenGeometryTest, PointerPixelsFallInsideTheWindowsThatCoverThem) {
    // A window on rows 835 to 1079.
    const Rect window = geometry.toDesktop(Rect(0, 835, 1920, 245));
    EXPECT_TRUE(window.contains(geometry.pointerToDesktop(Point{0, 835})));
    EXPECT_TRUE(window.contains(geometry.pointerToDesktop(Point{1919, 1079})));
    EXPECT_FALSE(window.contains(geometry.pointerToDesktop(Point{0, 834})));
    EXPECT_FALSE(window.contains(geometry.pointerToDesktop(Point{1920, 900})));
}

} // namespace
} // namespace tavrilune
