#include "core/theme/SettingsControlStyles.h"

#include <gtest/gtest.h>

#include "core/theme/ThemeCatalog.h"

namespace tavrilune {
namespace {

using namespace SettingsControlStyles;

TEST(SettingsControlStylesTests, ThemePickerFitsColumnsOfAtLeast145PointsTwelveApart) {
    const std::pair<double, int> cases[] = {{0, 1},   {145, 1}, {301, 1}, {302, 2}, {458, 2},
                                            {459, 3}, {600, 3}, {615, 3}, {616, 4}, {-20, 1}};
    for (const auto& [width, columns] : cases) {
        EXPECT_EQ(themePickerColumnCount(width), columns) << width;
    }
    EXPECT_DOUBLE_EQ(themePickerColumnWidth(302), 145);
    EXPECT_DOUBLE_EQ(themePickerColumnWidth(600), 192);
    EXPECT_DOUBLE_EQ(themePickerColumnWidth(120), 120);
}

TEST(SettingsControlStylesTests, KitFontIsMenloUnderBrutalChromeAndMonospacedUnderPixel) {
    const DesignFont brutal = kitTextFont(11, ThemeCatalog::brutalism().recipe);
    EXPECT_EQ(brutal.namedFont, "Menlo");
    EXPECT_EQ(brutal.size, 11);
    EXPECT_EQ(kitTextFont(13, ThemeCatalog::brutalism().recipe, DesignFontWeight::semibold).weight,
              DesignFontWeight::semibold);
    EXPECT_EQ(kitTextFont(11, ThemeCatalog::pixel().recipe).design, DesignFontDesign::monospaced);
    const DesignFont ink = kitTextFont(11, ThemeCatalog::ink().recipe);
    EXPECT_EQ(ink.namedFont, std::nullopt);
    EXPECT_EQ(ink.design, DesignFontDesign::standard);
    EXPECT_EQ(ink.weight, DesignFontWeight::medium);
    // Technical typography keeps the default design: only pixel turns the kit monospaced.
    EXPECT_EQ(kitTextFont(11, ThemeCatalog::blueprint().recipe).design, DesignFontDesign::standard);
}

TEST(SettingsControlStylesTests, ThemeCardTitlesFollowTheCardsOwnTypography) {
    EXPECT_EQ(themeOptionTitleFont(ThemeTypographyStyle::brutal).namedFont, "Impact");
    EXPECT_EQ(themeOptionTitleFont(ThemeTypographyStyle::brutal).size, 16);
    EXPECT_EQ(themeOptionTitleFont(ThemeTypographyStyle::pixel).weight, DesignFontWeight::black);
    EXPECT_EQ(themeOptionTitleFont(ThemeTypographyStyle::technical).design, DesignFontDesign::monospaced);
    EXPECT_EQ(themeOptionTitleFont(ThemeTypographyStyle::rounded).design, DesignFontDesign::rounded);
}

TEST(SettingsControlStylesTests, InnerCornersNeverGoNegative) {
    EXPECT_EQ(innerCorner(ThemeCatalog::ink().recipe.metrics, 2), 7);
    EXPECT_EQ(innerCorner(ThemeCatalog::blueprint().recipe.metrics, 2), 5);
    EXPECT_EQ(innerCorner(ThemeCatalog::glass().recipe.metrics, 3), 9);
    EXPECT_EQ(innerCorner(ThemeCatalog::pixel().recipe.metrics, 2), 0);
}

TEST(SettingsControlStylesTests, MenuChipSegmentsAreSpokenAsLabelColonTitle) {
    EXPECT_EQ(menuChipAccessibilityLabel("动作", "粘贴"), "动作：粘贴");
}

} // namespace
} // namespace tavrilune
