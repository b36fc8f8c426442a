#pragma once

#include <string_view>

#include "core/theme/ThemeColor.h"
#include "core/theme/ThemeDefinition.h"

namespace tavrilune {

// A colour named by its role in the palette, so that a value can carry a colour that
// follows the theme in force: it is resolved against the palette only when drawn.
enum class ThemePaletteRole {
    accent,
    accentSecondary,
    warning,
    danger,
    success,
    textMuted,
    kindText,
    kindLink,
    kindImage,
    qrTint
};

const ThemeColor& color(const ThemePalette& palette, ThemePaletteRole role);
// The palette member's name ("kindText"), which is also the theme's property in QML.
std::string_view rawValue(ThemePaletteRole role);

} // namespace tavrilune
