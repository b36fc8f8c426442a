#include <gtest/gtest.h>

#include "core/theme/AppIconMetrics.h"
#include "core/theme/PanelDesignStyles.h"
#include "core/theme/ThemeCatalog.h"
#include "core/theme/ThemeMotion.h"

namespace tavrilune {
namespace {

TEST(DesignStylesTests, IconSizesGiveGlyphContainerAndCorner) {
    EXPECT_EQ(AppIconSize::xs().metrics(), (AppIconMetrics{10, 16, 4}));
    EXPECT_EQ(AppIconSize::sm().metrics(), (AppIconMetrics{12, 20, 5}));
    EXPECT_EQ(AppIconSize::md().metrics(), (AppIconMetrics{13, 24, 6}));
    EXPECT_EQ(AppIconSize::lg().metrics(), (AppIconMetrics{15, 30, 8}));
    EXPECT_EQ(AppIconSize::xl().metrics(), (AppIconMetrics{22, 44, 12}));
    EXPECT_EQ(AppIconSize::custom(9, 18, 3).metrics(), (AppIconMetrics{9, 18, 3}));
    EXPECT_EQ(standardAppIconSize("lg"), AppIconSize::lg());
    EXPECT_EQ(standardAppIconSize("huge"), std::nullopt);
    EXPECT_NE(AppIconSize::custom(13, 24, 6), AppIconSize::md());
}

TEST(DesignStylesTests, BrutalChromeSwitchesEveryDesignFontToTheNamedFaces) {
    const ThemeRecipe& brutal = ThemeCatalog::brutalism().recipe;
    EXPECT_EQ(PanelDesignStyles::font(DesignFontRole::sectionTitle, brutal).namedFont, "Impact");
    EXPECT_EQ(PanelDesignStyles::font(DesignFontRole::sectionTitle, brutal).size, 16);
    EXPECT_EQ(PanelDesignStyles::font(DesignFontRole::label, brutal).namedFont, "Menlo-Bold");
    EXPECT_EQ(PanelDesignStyles::font(DesignFontRole::pageTitle, brutal).size, 24);
    EXPECT_EQ(PanelDesignStyles::font(DesignFontRole::brand, brutal).namedFont, "Impact");
    EXPECT_EQ(PanelDesignStyles::font(DesignFontRole::hint, brutal), (DesignFont{"Menlo", 11}));

    // Brutal chrome decides, whatever the typography says.
    ThemeRecipe mixed = ThemeCatalog::pixel().recipe;
    mixed.buttonChrome = ThemeButtonChrome::brutal;
    EXPECT_EQ(PanelDesignStyles::font(DesignFontRole::label, mixed).namedFont, "Menlo-Bold");
}

TEST(DesignStylesTests, TypographyPicksDesignWeightAndItalic) {
    using W = DesignFontWeight;
    using D = DesignFontDesign;
    const ThemeRecipe& ink = ThemeCatalog::ink().recipe;
    const ThemeRecipe& blueprint = ThemeCatalog::blueprint().recipe;
    const ThemeRecipe& glass = ThemeCatalog::glass().recipe;
    const ThemeRecipe& pixel = ThemeCatalog::pixel().recipe;
    EXPECT_EQ(PanelDesignStyles::font(DesignFontRole::sectionTitle, ink),
              (DesignFont{std::nullopt, 14, W::semibold, D::rounded, false}));
    EXPECT_EQ(PanelDesignStyles::font(DesignFontRole::label, ink),
              (DesignFont{std::nullopt, 12, W::semibold, D::standard, false}));
    EXPECT_EQ(PanelDesignStyles::font(DesignFontRole::label, blueprint),
              (DesignFont{std::nullopt, 12, W::semibold, D::monospaced, false}));
    EXPECT_EQ(PanelDesignStyles::font(DesignFontRole::pageTitle, blueprint),
              (DesignFont{std::nullopt, 22, W::semibold, D::monospaced, true}));
    EXPECT_EQ(PanelDesignStyles::font(DesignFontRole::pageTitle, pixel),
              (DesignFont{std::nullopt, 22, W::black, D::monospaced, false}));
    EXPECT_EQ(PanelDesignStyles::font(DesignFontRole::label, pixel).weight, W::bold);
    EXPECT_EQ(PanelDesignStyles::font(DesignFontRole::brand, pixel).weight, W::semibold);
    EXPECT_EQ(PanelDesignStyles::font(DesignFontRole::brand, glass),
              (DesignFont{std::nullopt, 14, W::semibold, D::standard, false}));
    // The hint is monospaced only under pixel typography, not under technical.
    EXPECT_EQ(PanelDesignStyles::font(DesignFontRole::hint, pixel),
              (DesignFont{std::nullopt, 11, W::medium, D::monospaced, false}));
    EXPECT_EQ(PanelDesignStyles::font(DesignFontRole::hint, blueprint),
              (DesignFont{std::nullopt, 11, W::medium, D::standard, false}));
}

TEST(DesignStylesTests, AccentGradientsSplitHardAtTheirSteps) {
    const ThemePalette& blueprint = ThemeCatalog::blueprint().palette;
    const GradientFill technical = PanelDesignStyles::technicalAccentGradient(blueprint);
    ASSERT_EQ(technical.stops.size(), 4u);
    EXPECT_EQ(technical.stops[1], (GradientStop{blueprint.accent, 0.8}));
    EXPECT_EQ(technical.stops[2], (GradientStop{blueprint.accentSecondary, 0.81}));
    EXPECT_EQ(technical.end, (Point{1, 1}));

    const ThemePalette& pixel = ThemeCatalog::pixel().palette;
    const GradientFill step = PanelDesignStyles::pixelAccentGradient(pixel);
    EXPECT_EQ(step.stops[1], (GradientStop{pixel.accent, 0.58}));
    EXPECT_EQ(step.stops[2], (GradientStop{pixel.warning, 0.59}));
    EXPECT_EQ(step.start, (Point{0.5, 0}));

    EXPECT_EQ(PanelDesignStyles::selectionAccent(ThemeCatalog::brutalism()).stops.size(), 1u);
    EXPECT_EQ(PanelDesignStyles::selectionAccent(ThemeCatalog::ink()).stops.back().color,
              ThemeCatalog::ink().palette.accentSecondary);
}

TEST(DesignStylesTests, MotionStylesGiveEachFamilyItsCurve) {
    using K = MotionCurve::Kind;
    EXPECT_EQ(motionCurve(ThemeMotionStyle::fluid, MotionFamily::selection), (MotionCurve{K::spring, 0.18, 0.81}));
    EXPECT_EQ(motionCurve(ThemeMotionStyle::fluid, MotionFamily::themeChange), (MotionCurve{K::easeInOut, 0.22, 0}));
    EXPECT_EQ(motionCurve(ThemeMotionStyle::precise, MotionFamily::press), (MotionCurve{K::easeOut, 0.08, 0}));
    EXPECT_EQ(motionCurve(ThemeMotionStyle::stepped, MotionFamily::hover), (MotionCurve{K::linear, 0.06, 0}));
    EXPECT_EQ(motionCurve(ThemeMotionStyle::stepped, MotionFamily::themeChange), (MotionCurve{K::linear, 0.1, 0}));
    EXPECT_EQ(motionCurve(ThemeMotionStyle::brutal, MotionFamily::press), (MotionCurve{K::linear, 0.08, 0}));
    EXPECT_EQ(motionCurve(ThemeMotionStyle::brutal, MotionFamily::selection), (MotionCurve{K::linear, 0.1, 0}));
    EXPECT_EQ(motionCurve(ThemeMotionStyle::fluid, MotionFamily::panel), (MotionCurve{K::spring, 0.24, 1.0}));
    EXPECT_EQ(motionCurve(ThemeMotionStyle::precise, MotionFamily::panel), (MotionCurve{K::easeInOut, 0.18, 0}));
    EXPECT_EQ(motionCurve(ThemeMotionStyle::stepped, MotionFamily::panel), (MotionCurve{K::linear, 0.1, 0}));
    EXPECT_EQ(motionCurve(ThemeMotionStyle::brutal, MotionFamily::panel), (MotionCurve{K::linear, 0.14, 0}));
}

TEST(DesignStylesTests, PanelAnimationsComeInAStandardAndAShortFamily) {
    using K = MotionCurve::Kind;
    struct Case {
        ThemeMotionStyle style;
        MotionCurve standard;
        MotionCurve shortFamily;
    };
    for (const Case& c : {Case{ThemeMotionStyle::fluid, {K::spring, 0.24, 1.0}, {K::easeOut, 0.12, 0}},
                          Case{ThemeMotionStyle::precise, {K::easeInOut, 0.18, 0}, {K::easeOut, 0.1, 0}},
                          Case{ThemeMotionStyle::stepped, {K::linear, 0.1, 0}, {K::linear, 0.06, 0}},
                          Case{ThemeMotionStyle::brutal, {K::linear, 0.14, 0}, {K::linear, 0.1, 0}}}) {
        SCOPED_TRACE(rawValue(c.style));
        EXPECT_EQ(motionCurve(c.style, MotionFamily::panelStandard), c.standard);
        EXPECT_EQ(motionCurve(c.style, MotionFamily::panelShort), c.shortFamily);
    }
}

} // namespace
} // namespace tavrilune
