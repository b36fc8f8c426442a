// Where the overlay puts its toolbar, the colour-pick panel and the text field, and the
// numbers the option chips print.

#include <gtest/gtest.h>

#include "core/capture/ScreenshotToolbarIcon.h"
#include "core/capture/ScreenshotToolbarLayout.h"

namespace tavrilune {
namespace {

namespace Toolbar = ScreenshotToolbarLayout;

TEST(ScreenshotToolbarLayout, WidthAndCentreKeepTheToolbarUnderTheSelectionAndOnTheScreen) {
    struct Case {
        const char* name;
        double canvasWidth;
        double selectionX;
        double selectionWidth;
        double width;
        double centerX;
    };
    const Case cases[] = {
        {"narrow selection", 1440, 620, 200, 720, 720},
        {"wide selection", 1440, 200, 1000, 1000, 700},
        {"narrow screen", 600, 100, 200, 576, 300},
        {"narrow screen, selection at its edge", 600, 500, 100, 576, 300},
        {"selection near the left edge", 1440, 50, 100, 720, 372},
        {"selection near the right edge", 1440, 1300, 100, 720, 1068},
        {"negative width", 1440, 1000, -1000, 1000, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double width = Toolbar::width(c.canvasWidth, c.selectionWidth);
        EXPECT_DOUBLE_EQ(width, c.width);
        const double left = std::min(c.selectionX, c.selectionX + c.selectionWidth);
        EXPECT_DOUBLE_EQ(Toolbar::centerX(c.canvasWidth, left + std::abs(c.selectionWidth) / 2, width), c.centerX);
    }
    EXPECT_DOUBLE_EQ(Toolbar::width(10, 300), 1) << "never less than a point";
}

TEST(ScreenshotToolbarLayout, TheCentreSitsBelowThePaddingUnlessTheBottomPushesItUp) {
    EXPECT_DOUBLE_EQ(Toolbar::centerY(900, 400, 24), 472);
    EXPECT_DOUBLE_EQ(Toolbar::centerY(900, 400, -10), 448) << "a negative padding counts as none";
    EXPECT_DOUBLE_EQ(Toolbar::centerY(900, 900, 0), 848) << "a selection reaching the bottom";
    EXPECT_DOUBLE_EQ(Toolbar::centerY(900, 780, 24), 848);
}

TEST(ScreenshotToolbarLayout, AViewRectangleBecomesDesktopPointsOfItsScreen) {
    const ScreenshotRect screen{1920, 0, 1440, 900};
    EXPECT_EQ(Toolbar::desktopRect({100, 700, 720, 80}, screen), (ScreenshotRect{2020, 120, 720, 80}));
    const ScreenshotRect raised{-1440, 180, 1440, 900};
    EXPECT_EQ(Toolbar::desktopRect({0, 0, 10, 10}, raised), (ScreenshotRect{-1440, 1070, 10, 10}));
}

TEST(ScreenshotColorPickHUDLayout, ThePanelFollowsThePointerAndStaysOnTheCanvas) {
    const ScreenshotRect screen{0, 0, 1440, 900};
    struct Case {
        const char* name;
        Point pointer;
        Point center;
    };
    const Case cases[] = {
        {"middle", {500, 500}, {572, 468}},
        {"right edge", {1430, 500}, {1350, 468}},
        {"bottom edge", {500, 10}, {572, 852}},
        {"top-left corner", {-200, 1000}, {90, 56}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScreenshotColorPickHUDLayout::center(1440, 900, c.pointer, screen), c.center);
    }
    EXPECT_EQ(ScreenshotColorPickHUDLayout::center(1440, 900, {2420, 500}, {1920, 0, 1440, 900}), (Point{572, 468}))
        << "a screen right of the primary";
}

TEST(ScreenshotTextFieldLayout, TheFieldGrowsTheTextBoxByItsInsetAndNeverOutgrowsTheSelection) {
    EXPECT_DOUBLE_EQ(ScreenshotTextFieldLayout::fontSize(400, 300, 0.032), 10) << "9.6 is raised";
    EXPECT_DOUBLE_EQ(ScreenshotTextFieldLayout::fontSize(1000, 800, 0.032), 25.6);
    EXPECT_EQ(ScreenshotTextFieldLayout::field({40, 30, 160, 24}, 300), (ScreenshotViewRect{32, 25, 176, 34}));
    EXPECT_EQ(ScreenshotTextFieldLayout::field({8, 5, 160, 400}, 300), (ScreenshotViewRect{0, 0, 176, 300}));
}

// Where the popover's centre goes for a selection on a canvas.
struct PopoverCase {
    const char* name;
    Size canvas;
    ScreenshotViewRect selection;
    Point center;
};

TEST(ScreenshotOCRPopoverLayout, ThePopoverSitsBesideTheSelectionWhereItFits) {
    using namespace ScreenshotOCRPopoverLayout;
    EXPECT_EQ(size(1000, 700), (Size{390, 350}));
    EXPECT_EQ(size(300, 200), (Size{280, 260})) << "the minimum wins over a small canvas";
    const PopoverCase cases[] = {
        {"right", {1000, 700}, {100, 100, 300, 200}, {607, 200}},
        {"left", {1000, 700}, {600, 100, 400, 200}, {393, 200}},
        {"above", {800, 900}, {20, 500, 760, 200}, {400, 313}},
        {"below", {800, 900}, {20, 20, 760, 200}, {400, 407}},
        {"over", {800, 600}, {20, 20, 760, 560}, {400, 300}},
        {"raised into the canvas", {1000, 700}, {100, 0, 300, 40}, {607, 187}},
    };
    for (const PopoverCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(center(c.selection, size(c.canvas.width, c.canvas.height), c.canvas), c.center);
    }
}

TEST(ScreenshotOCRPopoverLayout, ThePopoverMovesOffTheToolbarBesideItsEndAboveTheSelectionOrBelowTheToolbar) {
    using namespace ScreenshotOCRPopoverLayout;
    // The toolbar where the overlay hangs it: 48 below the selection, at least 720 wide,
    // 90 high, kept 12 inside the canvas.
    const auto toolbar = [](Size canvas, const ScreenshotViewRect& selection) {
        const double width = ScreenshotToolbarLayout::width(canvas.width, selection.width);
        const double x = ScreenshotToolbarLayout::centerX(canvas.width, selection.midX(), width);
        const double y = ScreenshotToolbarLayout::centerY(canvas.height, selection.maxY(), 0);
        return ScreenshotViewRect{x - width / 2, y - 45, width, 90};
    };
    const PopoverCase cases[] = {
        {"the usual place when it leaves the toolbar free", {1920, 1080}, {200, 100, 800, 600}, {1207, 400}},
        {"right of the toolbar's end", {1920, 1080}, {600, 300, 300, 100}, {1317, 350}},
        {"left of the toolbar's start", {1920, 1080}, {1400, 300, 300, 100}, {981, 350}},
        {"above the selection", {1200, 900}, {450, 400, 300, 60}, {600, 213}},
        {"below the toolbar", {1000, 900}, {300, 40, 400, 100}, {500, 420}},
    };
    for (const PopoverCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Size panel = size(c.canvas.width, c.canvas.height);
        const ScreenshotViewRect bar = toolbar(c.canvas, c.selection);
        const Point placed = center(c.selection, panel, c.canvas, bar);
        EXPECT_EQ(placed, c.center);
        const ScreenshotViewRect frame{placed.x - panel.width / 2, placed.y - panel.height / 2, panel.width,
                                       panel.height};
        EXPECT_FALSE(frame.x < bar.maxX() && bar.x < frame.maxX() && frame.y < bar.maxY() && bar.y < frame.maxY());
    }
    // Without a toolbar the usual place.
    EXPECT_EQ(center({600, 300, 300, 100}, {390, 350}, {1920, 1080}, {}), (Point{1107, 350}));
}

TEST(ScreenshotOptionValueText, StrokeWidthsShowOnTheirOneToTwentyScale) {
    EXPECT_EQ(ScreenshotOptionValueText::strokeWidth(0.0025), "1");
    EXPECT_EQ(ScreenshotOptionValueText::strokeWidth(0.012), "5");
    EXPECT_EQ(ScreenshotOptionValueText::strokeWidth(0.05), "20");
    EXPECT_EQ(ScreenshotOptionValueText::rounded(12.5), "13");
    EXPECT_EQ(ScreenshotOptionValueText::rounded(39.4), "39");
}

TEST(ScreenshotToolbarIcon, EveryIconNamesASymbolAndThreeSymbolsServeTwoIcons) {
    const auto& icons = allScreenshotToolbarIcons();
    ASSERT_EQ(icons.size(), 23U);
    EXPECT_EQ(systemName(ScreenshotToolbarIcon::colorPicker), "eyedropper");
    EXPECT_EQ(systemName(ScreenshotToolbarIcon::ocr), "text.viewfinder");
    EXPECT_EQ(systemName(ScreenshotToolbarIcon::text), systemName(ScreenshotToolbarIcon::textSize));
    EXPECT_EQ(systemName(ScreenshotToolbarIcon::mosaic), systemName(ScreenshotToolbarIcon::mosaicSize));
    EXPECT_EQ(systemName(ScreenshotToolbarIcon::line), systemName(ScreenshotToolbarIcon::strokeWidth));
    for (const ScreenshotToolbarIcon icon : icons) {
        EXPECT_EQ(fromRawValue<ScreenshotToolbarIcon>(rawValue(icon)), icon);
        EXPECT_FALSE(systemName(icon).empty());
    }
}

} // namespace
} // namespace tavrilune
