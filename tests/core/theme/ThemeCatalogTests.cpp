#include "core/theme/ThemeCatalog.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/theme/PanelThemeState.h"

namespace tavrilune {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

std::vector<ThemeColor> backgrounds(const ThemeDefinition& definition) {
    const ThemePalette& p = definition.palette;
    return {p.bgBase, p.bgElevated, p.bgHighlight, p.bgHover, p.bgSidebar};
}

TEST(ThemeCatalogTests, ListsTheSixThemesInPickerOrderAndFallsBackToInk) {
    std::vector<AppTheme> ids;
    std::vector<std::string> names;
    for (const ThemeDefinition& definition : ThemeCatalog::all()) {
        ids.push_back(definition.id);
        names.push_back(definition.name);
        EXPECT_EQ(&ThemeCatalog::definition(definition.id), &definition);
        EXPECT_EQ(definition.appearance, appearance(definition.id));
        EXPECT_EQ(definition.supportsTranslucency, definition.id == AppTheme::glass);
    }
    EXPECT_EQ(ids, std::vector<AppTheme>(allAppThemes().begin(), allAppThemes().end()));
    EXPECT_EQ(names,
              (std::vector<std::string>{"暗夜墨色", "晨雾微光", "赛博朋克", "流光玻璃", "像素背包", "粗野主义"}));
    EXPECT_EQ(&ThemeCatalog::definition(static_cast<AppTheme>(42)), &ThemeCatalog::ink());
}

TEST(ThemeCatalogTests, OnlyGlassHasTranslucentSurfacesAndEveryBaseIsOpaque) {
    for (const ThemeDefinition& definition : ThemeCatalog::all()) {
        SCOPED_TRACE(std::string(rawValue(definition.id)));
        EXPECT_EQ(definition.palette.bgBase.alpha, 1);
        EXPECT_EQ(definition.palette.nsBgBase, definition.palette.bgBase);
        bool translucent = false;
        for (const ThemeColor& color : backgrounds(definition)) {
            translucent = translucent || color.alpha < 1;
        }
        EXPECT_EQ(translucent, definition.supportsTranslucency);
    }
    EXPECT_EQ(ThemeCatalog::glass().palette.bgSidebar, ThemeColor::rgb(0xEDF6FF, 0.62));
    EXPECT_EQ(ThemeCatalog::blueprint().palette.borderSubtle, ThemeColor::rgb(0x00F0FF, 0.24));
    EXPECT_EQ(ThemeCatalog::pixel().recipe.metrics, (ThemeMetrics{0, 0, 0, 32}));
    EXPECT_EQ(ThemeCatalog::glass().recipe.metrics, (ThemeMetrics{22, 16, 12, 30}));
}

struct SolidityCase {
    double solidity;
    double elevated, highlight, hover, sidebar; // expected glass alphas
};

TEST(ThemeCatalogTests, SurfaceSolidityLiftsOnlyTheTranslucentGlassBackgrounds) {
    const SolidityCase cases[] = {
        {0, 0.58, 0.42, 0.68, 0.62},
        {-1, 0.58, 0.42, 0.68, 0.62},
        {kNaN, 0.58, 0.42, 0.68, 0.62},
        {kInfinity, 0.58, 0.42, 0.68, 0.62},
        {0.5, 0.79, 0.71, 0.84, 0.81},
        {1, 1, 1, 1, 1},
        {2, 1, 1, 1, 1},
    };
    const ThemeDefinition& glass = ThemeCatalog::glass();
    for (const SolidityCase& c : cases) {
        SCOPED_TRACE(c.solidity);
        const ThemeDefinition solid = glass.applyingSurfaceSolidity(c.solidity);
        const ThemePalette& p = solid.palette;
        EXPECT_NEAR(p.bgElevated.alpha, c.elevated, 1e-12);
        EXPECT_NEAR(p.bgHighlight.alpha, c.highlight, 1e-12);
        EXPECT_NEAR(p.bgHover.alpha, c.hover, 1e-12);
        EXPECT_NEAR(p.bgSidebar.alpha, c.sidebar, 1e-12);
        // Colour components, the opaque base and the window colour never move.
        EXPECT_EQ(p.bgSidebar.red, glass.palette.bgSidebar.red);
        EXPECT_EQ(p.bgSidebar.blue, glass.palette.bgSidebar.blue);
        EXPECT_EQ(p.bgBase, glass.palette.bgBase);
        EXPECT_EQ(p.nsBgBase, glass.palette.nsBgBase);
        EXPECT_EQ(p.textPrimary, glass.palette.textPrimary);
        EXPECT_EQ(p.borderSubtle, glass.palette.borderSubtle);
        for (const ThemeDefinition& other : ThemeCatalog::all()) {
            if (other.id == AppTheme::glass) {
                continue;
            }
            EXPECT_EQ(other.applyingSurfaceSolidity(c.solidity), other);
        }
    }
}

TEST(ThemeCatalogTests, ApplyKeepsTheStoredSolidityMapWhenGivenNone) {
    PanelThemeState state;
    EXPECT_EQ(state.theme(), AppTheme::ink);
    EXPECT_EQ(state.current(), ThemeCatalog::ink());
    EXPECT_TRUE(state.surfaceSolidityByTheme().empty());

    state.apply(AppTheme::glass, ThemeSurfaceSolidityMap{{AppTheme::glass, 0.5}, {AppTheme::ink, 1}});
    state.apply(AppTheme::glass, std::nullopt);
    EXPECT_NEAR(state.current().palette.bgSidebar.alpha, 0.81, 1e-12);
    EXPECT_EQ(state.surfaceSolidity(), 0.5);

    // A solidity stored for an opaque theme changes nothing and reads as 0.
    state.apply(AppTheme::ink, std::nullopt);
    EXPECT_EQ(state.current(), ThemeCatalog::ink());
    EXPECT_EQ(state.surfaceSolidity(), 0);

    // A map replaces the stored one as a whole.
    state.apply(AppTheme::glass, ThemeSurfaceSolidityMap{{AppTheme::paper, 1}});
    EXPECT_EQ(state.current(), ThemeCatalog::glass());
    EXPECT_EQ(state.surfaceSolidityByTheme(), (ThemeSurfaceSolidityMap{{AppTheme::paper, 1}}));
    EXPECT_EQ(state.surfaceSolidity(), 0);
}

TEST(ThemeCatalogTests, SurfaceSolidityReadsTheClampedValueOfTheGlassTheme) {
    PanelThemeState state;
    for (auto [stored, expected] : {std::pair{2.0, 1.0}, {-3.0, 0.0}, {kNaN, 0.0}, {0.25, 0.25}}) {
        state.apply(AppTheme::glass, ThemeSurfaceSolidityMap{{AppTheme::glass, stored}});
        EXPECT_EQ(state.surfaceSolidity(), expected) << stored;
    }
}

} // namespace
} // namespace tavrilune
