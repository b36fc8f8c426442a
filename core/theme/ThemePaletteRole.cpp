#include "core/theme/ThemePaletteRole.h"

namespace tavrilune {

const ThemeColor& color(const ThemePalette& palette, ThemePaletteRole role) {
    switch (role) {
    case ThemePaletteRole::accent: return palette.accent;
    case ThemePaletteRole::warning: return palette.warning;
    case ThemePaletteRole::danger: return palette.danger;
    case ThemePaletteRole::success: return palette.success;
    case ThemePaletteRole::textMuted: return palette.textMuted;
    case ThemePaletteRole::kindText: return palette.kindText;
    case ThemePaletteRole::kindLink: return palette.kindLink;
    case ThemePaletteRole::kindImage: return palette.kindImage;
    case ThemePaletteRole::qrTint: return palette.qrTint;
    }
    return palette.accent;
}

} // namespace tavrilune
