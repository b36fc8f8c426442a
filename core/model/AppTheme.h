#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "core/support/Json.h"
#include "core/support/RawValue.h"

namespace tavrilune {

// The light or dark colour scheme of panels and windows.
enum class AppAppearance { dark, light };

std::string_view rawValue(AppAppearance appearance);
template <>
std::optional<AppAppearance> fromRawValue<AppAppearance>(std::string_view raw);
const std::array<AppAppearance, 2>& allAppAppearances();

// The six visual themes, in the order the theme picker lists them.
enum class AppTheme { ink, paper, blueprint, glass, pixel, brutalism };

std::string_view rawValue(AppTheme theme);
template <>
std::optional<AppTheme> fromRawValue<AppTheme>(std::string_view raw);
const std::array<AppTheme, 6>& allAppThemes();

AppAppearance appearance(AppTheme theme);
// The theme an older settings record meant by its light or dark appearance.
AppTheme themeForLegacyAppearance(AppAppearance appearance);

// Both encode as their raw value; any other string is a decoding error.
JsonValue toJson(AppAppearance appearance);
template <>
AppAppearance fromJson<AppAppearance>(const JsonValue& value);
JsonValue toJson(AppTheme theme);
template <>
AppTheme fromJson<AppTheme>(const JsonValue& value);

} // namespace tavrilune

template <>
struct std::hash<tavrilune::AppTheme> {
    std::size_t operator()(tavrilune::AppTheme theme) const noexcept {
        return std::hash<std::string_view>{}(tavrilune::rawValue(theme));
    }
};

template <>
struct std::hash<tavrilune::AppAppearance> {
    std::size_t operator()(tavrilune::AppAppearance appearance) const noexcept {
        return std::hash<std::string_view>{}(tavrilune::rawValue(appearance));
    }
};
