#pragma once

#include <optional>

#include "core/model/AppTheme.h"
#include "core/theme/PanelThemeState.h"

namespace tavrilune {

// Makes a theme the one every panel draws in.
class ThemeApplier {
public:
    virtual ~ThemeApplier() = default;
    // A solidity map replaces the per-theme values stored so far; std::nullopt keeps
    // them, which is what every caller that only knows the theme id passes. Every call
    // redraws all themed views, even when nothing changed.
    virtual void applyTheme(AppTheme theme, const std::optional<ThemeSurfaceSolidityMap>& surfaceSolidity) = 0;
};

} // namespace tavrilune
