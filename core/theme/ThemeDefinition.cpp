#include "core/theme/ThemeDefinition.h"

#include <array>
#include <cmath>

#include "core/model/ThemeSurfaceOpacity.h"

namespace tavrilune {

namespace {

template <typename Enum, std::size_t N>
std::string_view nameOf(const std::array<std::string_view, N>& names, Enum value) {
    return names[static_cast<std::size_t>(value)];
}

ThemeColor solidified(ThemeColor color, double solidity) {
    if (!(color.alpha < 1)) {
        return color;
    }
    color.alpha = ThemeSurfaceOpacity::alpha(color.alpha, solidity);
    return color;
}

} // namespace

std::string_view rawValue(ThemeShapeStyle value) {
    static constexpr std::array<std::string_view, 3> names = {"rounded", "chamfered", "square"};
    return nameOf(names, value);
}

template <>
std::optional<ThemeShapeStyle> fromRawValue<ThemeShapeStyle>(std::string_view raw) {
    for (const ThemeShapeStyle style :
         {ThemeShapeStyle::rounded, ThemeShapeStyle::chamfered, ThemeShapeStyle::square}) {
        if (rawValue(style) == raw) {
            return style;
        }
    }
    return std::nullopt;
}

std::string_view rawValue(ThemeBorderStyle value) {
    static constexpr std::array<std::string_view, 4> names = {"single", "signalCorners", "specular", "pixelBevel"};
    return nameOf(names, value);
}

std::string_view rawValue(ThemeButtonChrome value) {
    static constexpr std::array<std::string_view, 5> names = {"soft", "technical", "glass", "pixel", "brutal"};
    return nameOf(names, value);
}

std::string_view rawValue(ThemeBackdropStyle value) {
    static constexpr std::array<std::string_view, 4> names = {"plain", "draftingGrid", "liquidGlass", "pixelGrid"};
    return nameOf(names, value);
}

std::string_view rawValue(ThemeTypographyStyle value) {
    static constexpr std::array<std::string_view, 5> names = {"rounded", "technical", "system", "pixel", "brutal"};
    return nameOf(names, value);
}

std::string_view rawValue(ThemeMotionStyle value) {
    static constexpr std::array<std::string_view, 4> names = {"fluid", "precise", "stepped", "brutal"};
    return nameOf(names, value);
}

ThemeDefinition ThemeDefinition::applyingSurfaceSolidity(double solidity) const {
    if (!std::isfinite(solidity)) {
        return *this;
    }
    const double x = ThemeSurfaceOpacity::clamped(solidity);
    if (x <= 0 || !supportsTranslucency) {
        return *this;
    }
    ThemeDefinition result = *this;
    ThemePalette& p = result.palette;
    for (ThemeColor* color : {&p.bgBase, &p.bgElevated, &p.bgHighlight, &p.bgHover, &p.bgSidebar}) {
        *color = solidified(*color, x);
    }
    return result;
}

} // namespace tavrilune
