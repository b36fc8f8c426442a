#include "core/theme/PanelThemeState.h"

#include "core/model/ThemeSurfaceOpacity.h"
#include "core/theme/ThemeCatalog.h"

namespace tavrilune {

namespace {

double storedSolidity(const ThemeSurfaceSolidityMap& map, AppTheme theme) {
    const auto found = map.find(theme);
    return found == map.end() ? 0 : found->second;
}

} // namespace

PanelThemeState::PanelThemeState() : current_(ThemeCatalog::ink()) {}

double PanelThemeState::surfaceSolidity() const {
    if (!current_.supportsTranslucency) {
        return 0;
    }
    return ThemeSurfaceOpacity::clamped(storedSolidity(surfaceSolidityByTheme_, theme_));
}

void PanelThemeState::apply(AppTheme theme, const std::optional<ThemeSurfaceSolidityMap>& surfaceSolidity) {
    theme_ = theme;
    if (surfaceSolidity) {
        surfaceSolidityByTheme_ = *surfaceSolidity;
    }
    current_ = ThemeCatalog::definition(theme).applyingSurfaceSolidity(storedSolidity(surfaceSolidityByTheme_, theme));
}

} // namespace tavrilune
