#pragma once

#include <optional>

#include "core/theme/PanelThemeState.h"

// The theme in force for the whole process. Views read it while they draw; only
// `apply` changes it, and callers go through PanelThemeController so that views learn
// about the change. Main thread only.
namespace tavrilune::PanelTheme {

const ThemeDefinition& current();
AppTheme theme();
const ThemeSurfaceSolidityMap& surfaceSolidityByTheme();
// The solidity of the theme in force, 0...1; 0 for an opaque theme.
double surfaceSolidity();

void apply(AppTheme theme, const std::optional<ThemeSurfaceSolidityMap>& surfaceSolidity);

} // namespace tavrilune::PanelTheme
