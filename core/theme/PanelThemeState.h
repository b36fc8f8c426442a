#pragma once

#include <map>
#include <optional>

#include "core/model/AppTheme.h"
#include "core/theme/ThemeDefinition.h"

namespace tavrilune {

// Per theme, how solid its translucent surfaces are drawn (0 = the theme's own look).
using ThemeSurfaceSolidityMap = std::map<AppTheme, double>;

// The theme in force: its id, its definition with surface solidity applied, and the
// solidity values last handed over. Only `apply` changes it.
class PanelThemeState {
public:
    PanelThemeState();

    const ThemeDefinition& current() const { return current_; }
    AppTheme theme() const { return theme_; }
    const ThemeSurfaceSolidityMap& surfaceSolidityByTheme() const { return surfaceSolidityByTheme_; }

    // The solidity of the theme in force, 0...1; always 0 for an opaque theme.
    double surfaceSolidity() const;

    // Makes `theme` the theme in force. A map replaces the stored one as a whole; no
    // map keeps the stored one, so callers that only know the theme keep the user's
    // solidity values.
    void apply(AppTheme theme, const std::optional<ThemeSurfaceSolidityMap>& surfaceSolidity);

private:
    ThemeDefinition current_;
    AppTheme theme_ = AppTheme::ink;
    ThemeSurfaceSolidityMap surfaceSolidityByTheme_;
};

} // namespace tavrilune
