#pragma once

#include "core/theme/ThemeColor.h"
#include "core/theme/ThemeDefinition.h"

namespace tavrilune {

// A colour named by its role in the palette, so that a value can carry a colour that
// follows the theme in force: it is resolved against the palette only when drawn.
enum class ThemePaletteRole { accent, warning, danger, success, textMuted, kindText, kindLink, kindImage, qrTint };

const ThemeColor& color(const ThemePalette& palette, ThemePaletteRole role);

} // namespace tavrilune
