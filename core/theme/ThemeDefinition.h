#pragma once

#include <string>
#include <string_view>

#include "core/model/AppTheme.h"
#include "core/support/RawValue.h"
#include "core/theme/ThemeColor.h"

namespace tavrilune {

// Outline of every chrome shape: rounded rectangle, octagon with cut corners, rectangle.
enum class ThemeShapeStyle { rounded, chamfered, square };
// What a chrome border draws beyond its plain stroke.
enum class ThemeBorderStyle { single, signalCorners, specular, pixelBevel };
// Button and surface treatment.
enum class ThemeButtonChrome { soft, technical, glass, pixel, brutal };
// What a panel backdrop draws over its base colour.
enum class ThemeBackdropStyle { plain, draftingGrid, liquidGlass, pixelGrid };
// Font design and weight of the design fonts.
enum class ThemeTypographyStyle { rounded, technical, system, pixel, brutal };
// Curves and durations of the animation families.
enum class ThemeMotionStyle { fluid, precise, stepped, brutal };

// The case names, as views and log lines spell them.
std::string_view rawValue(ThemeShapeStyle value);
std::string_view rawValue(ThemeBorderStyle value);
std::string_view rawValue(ThemeButtonChrome value);
std::string_view rawValue(ThemeBackdropStyle value);
std::string_view rawValue(ThemeTypographyStyle value);
std::string_view rawValue(ThemeMotionStyle value);
template <>
std::optional<ThemeShapeStyle> fromRawValue<ThemeShapeStyle>(std::string_view raw);

struct ThemePalette {
    // The five background colours; surface solidity may make them more opaque.
    ThemeColor bgBase;
    ThemeColor bgElevated;
    ThemeColor bgHighlight;
    ThemeColor bgHover;
    ThemeColor bgSidebar;

    ThemeColor textPrimary;
    ThemeColor textSecondary;
    ThemeColor textMuted;
    ThemeColor textDim;
    ThemeColor border;
    ThemeColor borderSubtle;
    ThemeColor accent;
    ThemeColor accentSecondary;
    ThemeColor accentForeground;
    ThemeColor danger;
    ThemeColor success;
    ThemeColor warning;
    ThemeColor kindText;
    ThemeColor kindLink;
    ThemeColor kindImage;
    ThemeColor qrTint;

    double trayShadowOpacity = 0;
    double trayShadowRadius = 0;
    double cardShadowSelectedOpacity = 0;
    double cardShadowNormalOpacity = 0;
    double elevatedShadowOpacity = 0;

    // Window background of opaque panel windows; solidity never touches it.
    ThemeColor nsBgBase;

    friend bool operator==(const ThemePalette&, const ThemePalette&) = default;
};

struct ThemeMetrics {
    double panelCorner = 0;
    double cardCorner = 0;
    double controlCorner = 0;
    // Side of the square icon-only buttons.
    double toolbarIconSize = 0;

    friend bool operator==(const ThemeMetrics&, const ThemeMetrics&) = default;
};

struct ThemeRecipe {
    ThemeShapeStyle shape = ThemeShapeStyle::rounded;
    ThemeBorderStyle border = ThemeBorderStyle::single;
    ThemeButtonChrome buttonChrome = ThemeButtonChrome::soft;
    ThemeBackdropStyle backdrop = ThemeBackdropStyle::plain;
    ThemeTypographyStyle typography = ThemeTypographyStyle::rounded;
    ThemeMotionStyle motion = ThemeMotionStyle::fluid;
    ThemeMetrics metrics;

    friend bool operator==(const ThemeRecipe&, const ThemeRecipe&) = default;
};

// Everything one visual theme draws with.
struct ThemeDefinition {
    AppTheme id = AppTheme::ink;
    std::string name;
    AppAppearance appearance = AppAppearance::dark;
    ThemePalette palette;
    ThemeRecipe recipe;
    // Only a translucent theme lets surface solidity change its backgrounds.
    bool supportsTranslucency = false;

    // A copy whose five background colours are moved toward opaque by `solidity`
    // (clamped to 0...1). A solidity that is not finite, or any solidity on a theme
    // without translucency, leaves the definition as it is; opaque colours and
    // `nsBgBase` never change.
    ThemeDefinition applyingSurfaceSolidity(double solidity) const;

    friend bool operator==(const ThemeDefinition&, const ThemeDefinition&) = default;
};

} // namespace tavrilune
