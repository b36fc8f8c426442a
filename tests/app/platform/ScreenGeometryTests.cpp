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
             Case{Rect(0, 0, 1920, 245), Rect(0, 835, 1920, 245)},     // a top drawer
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

TEST(ScreenGeometryTest, RootPixelsShrinkTowardsTheirScreensOwnOrigin) {
    // A plain screen at the left and a screen scaled by 2 to its right.
    const NativeScreen left{Rect(0, 0, 1920, 1080), 1};
    const NativeScreen right{Rect(1920, 0, 2560, 1440), 2};
    struct Case {
        Rect pixels;
        const NativeScreen* screen;
        Rect logical;
    };
    for (const Case& test : {
             Case{Rect(100, 50, 400, 300), &left, Rect(100, 50, 400, 300)},
             Case{Rect(1920, 0, 2560, 1440), &right, Rect(1920, 0, 1280, 720)},
             Case{Rect(2120, 100, 400, 300), &right, Rect(2020, 50, 200, 150)},
         }) {
        EXPECT_EQ(NativePixels::toLogical(test.pixels, *test.screen), test.logical);
        EXPECT_EQ(NativePixels::toRootPixels(test.logical, *test.screen), test.pixels);
    }
    const std::vector<NativeScreen> screens{left, right};
    EXPECT_EQ(&NativePixels::screenAt(Point{1919, 5}, screens, right), &screens[0]);
    EXPECT_EQ(&NativePixels::screenAt(Point{1920, 5}, screens, left), &screens[1]);
    EXPECT_EQ(&NativePixels::screenAt(Point{5, 2000}, screens, right), &right);
}

TEST(ScreenGeometryTest, RootPixelGeometryConvertsEachWayByTheScreenUnderneath) {
    const NativeScreen left{Rect(0, 0, 1920, 1080), 1};
    const NativeScreen right{Rect(1920, 0, 2560, 1440), 2};
    const RootPixelGeometry layout(ScreenGeometry(Rect(0, 0, 1920, 1080)), {left, right}, left);

    EXPECT_EQ(layout.toRootPixels(Point{2020, 1030}), (Point{2120, 100}));
    EXPECT_EQ(layout.toDesktop(Rect(2120, 100, 400, 300)), Rect(2020, 880, 200, 150));
    EXPECT_EQ(layout.toRootPixels(Point{100.5, 1029.5}), (Point{100.5, 50.5}));
    EXPECT_EQ(layout.toDesktop(Rect(100, 50, 40, 30)), Rect(100, 1000, 40, 30));
    // Below every screen: the primary screen's rule.
    EXPECT_EQ(layout.toRootPixels(Point{2020, -100}), (Point{2020, 1180}));
}

} // namespace
} // namespace tavrilune
