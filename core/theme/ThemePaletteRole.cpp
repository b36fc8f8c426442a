#include "core/theme/ThemePaletteRole.h"

namespace tavrilune {

const ThemeColor& color(const ThemePalette& palette, ThemePaletteRole role) {
    switch (role) {
    case ThemePaletteRole::accent: return palette.accent;
    case ThemePaletteRole::accentSecondary: return palette.accentSecondary;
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

std::string_view rawValue(ThemePaletteRole role) {
    switch (role) {
    case ThemePaletteRole::accent: return "accent";
    case ThemePaletteRole::accentSecondary: return "accentSecondary";
    case ThemePaletteRole::warning: return "warning";
    case ThemePaletteRole::danger: return "danger";
    case ThemePaletteRole::success: return "success";
    case ThemePaletteRole::textMuted: return "textMuted";
    case ThemePaletteRole::kindText: return "kindText";
    case ThemePaletteRole::kindLink: return "kindLink";
    case ThemePaletteRole::kindImage: return "kindImage";
    case ThemePaletteRole::qrTint: return "qrTint";
    }
    return "accent";
}

} // namespace tavrilune
