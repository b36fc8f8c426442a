#include "core/capture/ScreenshotToolbarChrome.h"

#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "core/theme/ThemeCatalog.h"

namespace tavrilune {

// Readable colours in failure messages.
void PrintTo(const ThemeColor& color, std::ostream* stream) {
    *stream << "(" << color.red << ", " << color.green << ", " << color.blue << " @ " << color.alpha << ")";
}

namespace {

namespace ToolbarChrome = ScreenshotToolbarChrome;

// Every member of the palette, in each built-in theme, resolved to the theme's own
// colours.
TEST(ScreenshotToolbarChrome, EachBuiltInThemeGetsItsRowOfTheTable) {
    using Member = std::function<ThemeColor(const ThemeDefinition&)>;
    const auto palette = [](ThemeColor ThemePalette::*member, double opacity = 1) {
        return Member(
            [member, opacity](const ThemeDefinition& theme) { return (theme.palette.*member).opacity(opacity); });
    };
    const auto fixed = [](ThemeColor color) { return Member([color](const ThemeDefinition&) { return color; }); };
    const ThemeColor ink{0.12, 0.13, 0.16, 0.96};
    const struct {
        const char* name;
        const ThemeDefinition& theme;
        Member panelFill, panelStroke, shadow, label, secondaryLabel, buttonFill, chipFill, pressed;
    } rows[] = {
        {"ink", ThemeCatalog::ink(), fixed(ink), fixed(ThemeColor::white(0.14)), fixed(ThemeColor::black(0.45)),
         fixed(ThemeColor::white(0.92)), fixed(ThemeColor::white(0.72)), fixed(ThemeColor::white(0.12)),
         fixed(ThemeColor::white(0.1)), fixed(ThemeColor::white(0.2))},
        {"paper", ThemeCatalog::paper(), palette(&ThemePalette::bgElevated, 0.96), fixed(ThemeColor::black(0.10)),
         fixed(ThemeColor::black(0.1575)), palette(&ThemePalette::textPrimary), palette(&ThemePalette::textMuted),
         palette(&ThemePalette::bgHighlight), palette(&ThemePalette::bgHighlight), palette(&ThemePalette::bgHover)},
        {"blueprint", ThemeCatalog::blueprint(), palette(&ThemePalette::bgSidebar, 0.98),
         palette(&ThemePalette::accentSecondary, 0.64), fixed(ThemeColor::black(0.45)),
         palette(&ThemePalette::textPrimary), palette(&ThemePalette::textMuted),
         palette(&ThemePalette::bgHighlight, 0.96), palette(&ThemePalette::bgHighlight, 0.9),
         palette(&ThemePalette::bgHover)},
        {"glass", ThemeCatalog::glass(), fixed(ThemeColor::white(0.78)), fixed(ThemeColor::black(0.08)),
         fixed(ThemeColor::black(0.1575)), palette(&ThemePalette::textPrimary), palette(&ThemePalette::textMuted),
         fixed(ThemeColor::white(0.52)), fixed(ThemeColor::white(0.5)), fixed(ThemeColor::white(0.74))},
        {"pixel", ThemeCatalog::pixel(), palette(&ThemePalette::bgSidebar), palette(&ThemePalette::borderSubtle),
         palette(&ThemePalette::border), palette(&ThemePalette::textPrimary), palette(&ThemePalette::textMuted),
         palette(&ThemePalette::bgHighlight), palette(&ThemePalette::bgHighlight), palette(&ThemePalette::bgHover)},
        {"brutalism", ThemeCatalog::brutalism(), palette(&ThemePalette::bgBase), palette(&ThemePalette::textPrimary),
         fixed(ThemeColor::clear()), palette(&ThemePalette::textPrimary), palette(&ThemePalette::textMuted),
         palette(&ThemePalette::bgHighlight), palette(&ThemePalette::bgHighlight), palette(&ThemePalette::bgHover)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ThemeDefinition& theme = row.theme;
        EXPECT_EQ(ToolbarChrome::panelFill(theme, 0), row.panelFill(theme));
        EXPECT_EQ(ToolbarChrome::panelStroke(theme), row.panelStroke(theme));
        const ThemeColor shadow = ToolbarChrome::shadowColor(theme, 0.45);
        const ThemeColor expectedShadow = row.shadow(theme);
        EXPECT_EQ((ThemeColor{shadow.red, shadow.green, shadow.blue}),
                  (ThemeColor{expectedShadow.red, expectedShadow.green, expectedShadow.blue}));
        EXPECT_NEAR(shadow.alpha, expectedShadow.alpha, 1e-12);
        EXPECT_EQ(ToolbarChrome::label(theme), row.label(theme));
        EXPECT_EQ(ToolbarChrome::secondaryLabel(theme), row.secondaryLabel(theme));
        EXPECT_EQ(ToolbarChrome::buttonFill(theme), row.buttonFill(theme));
        EXPECT_EQ(ToolbarChrome::chipFill(theme), row.chipFill(theme));
        EXPECT_EQ(ToolbarChrome::buttonFillPressed(theme), row.pressed(theme));
    }
    // A light theme's shadow never passes 0.16, however strong the dark one would be.
    EXPECT_EQ(ToolbarChrome::shadowColor(ThemeCatalog::paper(), 0.9), ThemeColor::black(0.16));
}

TEST(ScreenshotToolbarChrome, GlassGrowsOpaqueWithSolidityAndIgnoresNonsense) {
    const ThemeDefinition& glass = ThemeCatalog::glass();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        double solidity;
        double alpha;
    } cases[] = {{0, 0.78}, {1, 1}, {0.5, 0.89}, {-1, 0.78}, {nan, 0.78}, {infinity, 0.78}, {3, 1}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.solidity);
        EXPECT_NEAR(ToolbarChrome::panelFill(glass, entry.solidity).alpha, entry.alpha, 1e-12);
    }
    // Solidity belongs to glass only.
    EXPECT_EQ(ToolbarChrome::panelFill(ThemeCatalog::paper(), 1), ToolbarChrome::panelFill(ThemeCatalog::paper(), 0));
}

TEST(ScreenshotToolbarChrome, BordersShowOnlyUnderTechnicalPixelAndBrutalChrome) {
    for (const ThemeDefinition& theme : ThemeCatalog::all()) {
        SCOPED_TRACE(theme.name);
        const ThemePalette& palette = theme.palette;
        switch (theme.recipe.buttonChrome) {
        case ThemeButtonChrome::soft:
        case ThemeButtonChrome::glass:
            EXPECT_EQ(ToolbarChrome::buttonBorder(theme, true), ThemeColor::clear());
            EXPECT_EQ(ToolbarChrome::buttonBorder(theme, false), ThemeColor::clear());
            EXPECT_EQ(ToolbarChrome::chipBorder(theme), ThemeColor::clear());
            break;
        case ThemeButtonChrome::technical:
        case ThemeButtonChrome::pixel:
            EXPECT_EQ(ToolbarChrome::buttonBorder(theme, true), palette.accent);
            EXPECT_EQ(ToolbarChrome::buttonBorder(theme, false), ToolbarChrome::panelStroke(theme));
            EXPECT_EQ(ToolbarChrome::chipBorder(theme), ToolbarChrome::panelStroke(theme));
            break;
        case ThemeButtonChrome::brutal:
            EXPECT_EQ(ToolbarChrome::buttonBorder(theme, true), palette.textPrimary);
            EXPECT_EQ(ToolbarChrome::buttonBorder(theme, false), palette.textPrimary);
            EXPECT_EQ(ToolbarChrome::chipBorder(theme), palette.textPrimary);
            break;
        }
        EXPECT_EQ(ToolbarChrome::buttonCalibration(theme, true, false), palette.danger);
        EXPECT_EQ(ToolbarChrome::buttonCalibration(theme, true, true), palette.accentSecondary);
        EXPECT_EQ(ToolbarChrome::buttonCalibration(theme, false, false), palette.accentSecondary);
    }
    EXPECT_EQ(ToolbarChrome::moveBadgeShadow(ThemeCatalog::ink()), (ToolbarChrome::BadgeShadow{4, 0, 1}));
    EXPECT_EQ(ToolbarChrome::moveBadgeShadow(ThemeCatalog::pixel()), (ToolbarChrome::BadgeShadow{0, 4, 4}));
    EXPECT_EQ(ToolbarChrome::moveBadgeShadow(ThemeCatalog::brutalism()), (ToolbarChrome::BadgeShadow{0, 0, 0}));
}

TEST(ScreenshotCompactSlider, MapsValuesOntoTheTrackAndPointersBackExactly) {
    namespace Slider = ScreenshotCompactSlider;
    EXPECT_EQ(Slider::fraction(0.012, 0.0025, 0.05), (0.012 - 0.0025) / (0.05 - 0.0025));
    // Outside the range shows clamped; equal bounds show the start.
    EXPECT_EQ(Slider::fraction(-3, 0, 10), 0);
    EXPECT_EQ(Slider::fraction(30, 0, 10), 1);
    EXPECT_EQ(Slider::fraction(5, 4, 4), 0);
    // A drag past either end writes exactly that bound; equal bounds write the lower.
    EXPECT_EQ(Slider::value(-20, 56, 6, 36), 6);
    EXPECT_EQ(Slider::value(90, 56, 6, 36), 36);
    EXPECT_EQ(Slider::value(28, 56, 6, 36), 21);
    EXPECT_EQ(Slider::value(30, 48, 4, 4), 4);
    EXPECT_EQ(Slider::value(30, 0, 4, 9), 4);
}

} // namespace
} // namespace tavrilune
