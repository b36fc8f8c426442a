#include "app/panels/design/PanelTheme.h"

namespace tavrilune::PanelTheme {

namespace {

PanelThemeState& state() {
    static PanelThemeState shared;
    return shared;
}

} // namespace

const ThemeDefinition& current() { return state().current(); }

AppTheme theme() { return state().theme(); }

const ThemeSurfaceSolidityMap& surfaceSolidityByTheme() { return state().surfaceSolidityByTheme(); }

double surfaceSolidity() { return state().surfaceSolidity(); }

void apply(AppTheme theme, const std::optional<ThemeSurfaceSolidityMap>& surfaceSolidity) {
    state().apply(theme, surfaceSolidity);
}

} // namespace tavrilune::PanelTheme
