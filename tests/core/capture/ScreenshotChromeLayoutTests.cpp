// Where the windows that stand in for the overlay go around a captured region, and where
// a stitched long image is shown.

#include <gtest/gtest.h>

#include "core/capture/ScreenshotChromeLayout.h"
#include "core/capture/ScrollingCaptureLongImageLayout.h"

namespace tavrilune {
namespace {

namespace Chrome = ScreenshotChromeLayout;

// A 1440 × 900 screen whose top 25 points are a panel, and a second one to its right.
const ScreenshotRect kVisible{0, 0, 1440, 875};
const ScreenshotRect kSecond{1440, 0, 1920, 1080};

TEST(ScrollPreviewFrame, SitsBesideTheSelectionAndStaysEightPointsInside) {
    struct Case {
        const char* name;
        ScreenshotRect selection;
        ScreenshotRect expected;
    };
    const Case cases[] = {
        {"right of it, centred on it", {400, 300, 300, 200}, {712, 260, 148, 280}},
        {"at the right edge: to its left", {1200, 300, 240, 200}, {1040, 260, 148, 280}},
        {"no room either side: pushed inside", {0, 300, 1440, 200}, {8, 260, 148, 280}},
        {"near the bottom", {400, 0, 300, 100}, {712, 8, 148, 280}},
        {"near the top", {400, 800, 300, 75}, {712, 587, 148, 280}},
        {"dragged up and left", {700, 500, -300, -200}, {712, 260, 148, 280}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Chrome::scrollPreviewFrame(c.selection, kVisible), c.expected);
    }
}

TEST(ScrollPreviewPlacement, MovesOffTheSelectionInTurnAndGivesUpWhenNothingIsFree) {
    struct Case {
        const char* name;
        ScreenshotRect selection;
        std::vector<ScreenshotRect> screens;
        std::optional<ScreenshotRect> expected;
    };
    const Case cases[] = {
        {"its usual place", {400, 300, 300, 200}, {kVisible}, ScreenshotRect{712, 260, 148, 280}},
        {"centred above", {0, 300, 1440, 200}, {kVisible}, ScreenshotRect{646, 512, 148, 280}},
        {"centred below", {0, 600, 1440, 275}, {kVisible}, ScreenshotRect{646, 308, 148, 280}},
        {"another screen", kVisible, {kVisible, kSecond}, ScreenshotRect{1452, 297.5, 148, 280}},
        {"nowhere", kVisible, {kVisible}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto placed = Chrome::scrollPreviewPlacement(c.selection, kVisible, c.screens);
        EXPECT_EQ(placed, c.expected);
        if (placed) {
            EXPECT_FALSE(Chrome::meetsSelection(*placed, c.selection));
        }
    }
}

TEST(ScrollingHUDPlacement, TopCentreThenBesideThenAnotherScreenThenNone) {
    const ScreenshotRect usual{540, 767, 360, 84};
    struct Case {
        const char* name;
        ScreenshotRect selection;
        std::vector<ScreenshotRect> screens;
        std::optional<ScreenshotRect> expected;
    };
    const Case cases[] = {
        {"clear of it", {100, 100, 400, 300}, {kVisible}, usual},
        {"under it: below the selection", {400, 500, 600, 375}, {kVisible}, ScreenshotRect{520, 404, 360, 84}},
        {"whole screen: the second screen", kVisible, {kVisible, kSecond}, ScreenshotRect{2220, 972, 360, 84}},
        {"whole screen of one: none", kVisible, {kVisible}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Chrome::hudFrame(c.selection, 360, 84, kVisible, c.screens), c.expected);
    }
}

TEST(ScrollingCaptureLongImageLayout, FitsTheImageIntoTheScreenCentredAndNeverBelowEightyPoints) {
    const ScreenshotRect screen{0, 0, 1440, 900};
    EXPECT_EQ(ScrollingCaptureLongImageLayout::selection(1000, 8000, screen), (ScreenshotRect{679.5, 126, 81, 648}));
    const ScreenshotRect wide = ScrollingCaptureLongImageLayout::selection(2000, 100, screen);
    EXPECT_DOUBLE_EQ(wide.width, 0.88 * 1440);
    EXPECT_DOUBLE_EQ(wide.height, 80);
    EXPECT_DOUBLE_EQ(wide.midX(), 720);
    EXPECT_DOUBLE_EQ(wide.midY(), 450);
    // A second screen's frame: the image is centred on that screen.
    EXPECT_EQ(ScrollingCaptureLongImageLayout::selection(1000, 8000, {1440, 0, 1440, 900}).x, 1440 + 679.5);
    // Without pixels the image is as high as the screen allows and 80 points wide.
    const ScreenshotRect empty = ScrollingCaptureLongImageLayout::selection(0, 500, screen);
    EXPECT_DOUBLE_EQ(empty.height, 648);
    EXPECT_DOUBLE_EQ(empty.width, 80);
}

} // namespace
} // namespace tavrilune
