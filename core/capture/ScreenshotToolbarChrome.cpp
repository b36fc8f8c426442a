#include "core/capture/ScreenshotToolbarChrome.h"

#include <algorithm>
#include <cmath>

namespace tavrilune::ScreenshotToolbarChrome {
namespace {

using Chrome = ThemeButtonChrome;

bool isLight(const ThemeDefinition& theme) { return theme.appearance == AppAppearance::light; }

// Technical, pixel and brutal chrome draw labels and fills from the palette as it is;
// soft and glass chrome lighten a dark theme with white veils instead.
bool usesPaletteLabels(const ThemeDefinition& theme) {
    const Chrome chrome = theme.recipe.buttonChrome;
    return chrome == Chrome::technical || chrome == Chrome::pixel || chrome == Chrome::brutal || isLight(theme);
}

struct FillVeils {
    double technical;
    double glassLight;
    double dark;
};

ThemeColor fill(const ThemeDefinition& theme, FillVeils veils) {
    const ThemePalette& palette = theme.palette;
    switch (theme.recipe.buttonChrome) {
    case Chrome::pixel:
    case Chrome::brutal: return palette.bgHighlight;
    case Chrome::technical: return palette.bgHighlight.opacity(veils.technical);
    case Chrome::soft:
    case Chrome::glass: break;
    }
    if (isLight(theme)) {
        return theme.recipe.buttonChrome == Chrome::glass ? ThemeColor::white(veils.glassLight) : palette.bgHighlight;
    }
    return ThemeColor::white(veils.dark);
}

} // namespace

ThemeColor panelFill(const ThemeDefinition& theme, double surfaceSolidity) {
    const ThemePalette& palette = theme.palette;
    switch (theme.recipe.buttonChrome) {
    case Chrome::technical: return palette.bgSidebar.opacity(0.98);
    case Chrome::glass: {
        const double solidity =
            std::isfinite(surfaceSolidity) && surfaceSolidity > 0 ? std::min(surfaceSolidity, 1.0) : 0;
        return ThemeColor::white(0.78 + (1 - 0.78) * solidity);
    }
    case Chrome::pixel: return palette.bgSidebar;
    case Chrome::brutal: return palette.bgBase;
    case Chrome::soft: break;
    }
    return isLight(theme) ? palette.bgElevated.opacity(0.96) : ThemeColor{0.12, 0.13, 0.16, 0.96};
}

ThemeColor panelStroke(const ThemeDefinition& theme) {
    const ThemePalette& palette = theme.palette;
    switch (theme.recipe.buttonChrome) {
    case Chrome::technical: return palette.accentSecondary.opacity(0.64);
    case Chrome::pixel: return palette.borderSubtle;
    case Chrome::brutal: return palette.textPrimary;
    case Chrome::soft:
    case Chrome::glass: break;
    }
    if (isLight(theme)) {
        return ThemeColor::black(theme.recipe.buttonChrome == Chrome::glass ? 0.08 : 0.10);
    }
    return ThemeColor::white(0.14);
}

ThemeColor shadowColor(const ThemeDefinition& theme, double regularOpacity) {
    switch (theme.recipe.buttonChrome) {
    case Chrome::brutal: return ThemeColor::clear();
    case Chrome::pixel: return theme.palette.border;
    case Chrome::soft:
    case Chrome::technical:
    case Chrome::glass: break;
    }
    return isLight(theme) ? ThemeColor::black(std::min(regularOpacity * 0.35, 0.16))
                          : ThemeColor::black(regularOpacity);
}

ThemeColor label(const ThemeDefinition& theme) {
    return usesPaletteLabels(theme) ? theme.palette.textPrimary : ThemeColor::white(0.92);
}

ThemeColor secondaryLabel(const ThemeDefinition& theme) {
    return usesPaletteLabels(theme) ? theme.palette.textMuted : ThemeColor::white(0.72);
}

ThemeColor buttonFill(const ThemeDefinition& theme) { return fill(theme, {0.96, 0.52, 0.12}); }

ThemeColor chipFill(const ThemeDefinition& theme) { return fill(theme, {0.9, 0.5, 0.1}); }

ThemeColor buttonFillPressed(const ThemeDefinition& theme) {
    switch (theme.recipe.buttonChrome) {
    case Chrome::technical:
    case Chrome::pixel:
    case Chrome::brutal: return theme.palette.bgHover;
    case Chrome::soft:
    case Chrome::glass: break;
    }
    if (isLight(theme)) {
        return theme.recipe.buttonChrome == Chrome::glass ? ThemeColor::white(0.74) : theme.palette.bgHover;
    }
    return ThemeColor::white(0.2);
}

bool drawsBorders(const ThemeDefinition& theme) {
    const Chrome chrome = theme.recipe.buttonChrome;
    return chrome == Chrome::technical || chrome == Chrome::pixel || chrome == Chrome::brutal;
}

ThemeColor buttonBorder(const ThemeDefinition& theme, bool selected) {
    switch (theme.recipe.buttonChrome) {
    case Chrome::technical:
    case Chrome::pixel: return selected ? theme.palette.accent : panelStroke(theme);
    case Chrome::brutal: return theme.palette.textPrimary;
    case Chrome::soft:
    case Chrome::glass: break;
    }
    return ThemeColor::clear();
}

ThemeColor buttonCalibration(const ThemeDefinition& theme, bool toolButton, bool selected) {
    return toolButton && !selected ? theme.palette.danger : theme.palette.accentSecondary;
}

ThemeColor chipBorder(const ThemeDefinition& theme) {
    return drawsBorders(theme) ? panelStroke(theme) : ThemeColor::clear();
}

ThemeColor controlTrack(const ThemeDefinition& theme) {
    return isLight(theme) ? ThemeColor::black(0.12) : ThemeColor::white(0.16);
}

BadgeShadow pieceShadow(const ThemeDefinition& theme, double softRadius, double softOffsetY) {
    switch (theme.recipe.buttonChrome) {
    case Chrome::pixel: return {0, 4, 4};
    case Chrome::brutal: return {0, 0, 0};
    case Chrome::soft:
    case Chrome::technical:
    case Chrome::glass: break;
    }
    return {softRadius, 0, softOffsetY};
}

BadgeShadow moveBadgeShadow(const ThemeDefinition& theme) { return pieceShadow(theme, 4, 1); }

OptionSwitchMotion optionSwitchMotion(const ThemeDefinition& theme) {
    using Curve = OptionSwitchMotion::Curve;
    switch (theme.recipe.motion) {
    case ThemeMotionStyle::fluid: return {0.24, Curve::criticallyDampedSpring};
    case ThemeMotionStyle::precise: return {0.18, Curve::easeInOut};
    case ThemeMotionStyle::stepped: return {0.1, Curve::linear};
    case ThemeMotionStyle::brutal: return {0.14, Curve::linear};
    }
    return {0.24, Curve::criticallyDampedSpring};
}

ThemeColor textFieldFill(const ThemeDefinition& theme, double surfaceSolidity, std::uint32_t color) {
    constexpr std::uint32_t namedBlack = 0x14141A;
    constexpr std::uint32_t white = 0xFFFFFF;
    if (color == namedBlack) {
        return ThemeColor::white(0.96);
    }
    if (color == white) {
        return ThemeColor{0.12, 0.13, 0.16, 0.96};
    }
    return panelFill(theme, surfaceSolidity);
}

} // namespace tavrilune::ScreenshotToolbarChrome

namespace tavrilune::ScreenshotCompactSlider {

double fraction(double value, double lower, double upper) {
    const double span = upper - lower;
    if (span == 0 || !std::isfinite(span)) {
        return 0;
    }
    const double f = (value - lower) / span;
    return std::isnan(f) ? 0 : std::clamp(f, 0.0, 1.0);
}

double value(double x, double width, double lower, double upper) {
    const double t = width > 0 ? std::min(width, std::max(0.0, x)) / width : 0;
    return lower + (upper - lower) * t;
}

} // namespace tavrilune::ScreenshotCompactSlider
