#include "core/model/AppTheme.h"

namespace tavrilune {

namespace {

constexpr RawValueTable<AppAppearance, 2> kAppearanceRawValues{{
    {AppAppearance::dark, "dark"},
    {AppAppearance::light, "light"},
}};
constexpr RawValueTable<AppTheme, 6> kThemeRawValues{{
    {AppTheme::ink, "ink"},
    {AppTheme::paper, "paper"},
    {AppTheme::blueprint, "blueprint"},
    {AppTheme::glass, "glass"},
    {AppTheme::pixel, "pixel"},
    {AppTheme::brutalism, "brutalism"},
}};

} // namespace

std::string_view rawValue(AppAppearance appearance) { return rawValueIn(kAppearanceRawValues, appearance); }

template <>
std::optional<AppAppearance> fromRawValue<AppAppearance>(std::string_view raw) {
    return caseWithRawValue(kAppearanceRawValues, raw);
}

const std::array<AppAppearance, 2>& allAppAppearances() {
    static constexpr std::array<AppAppearance, 2> cases = casesIn(kAppearanceRawValues);
    return cases;
}

std::string_view rawValue(AppTheme theme) { return rawValueIn(kThemeRawValues, theme); }

template <>
std::optional<AppTheme> fromRawValue<AppTheme>(std::string_view raw) {
    return caseWithRawValue(kThemeRawValues, raw);
}

const std::array<AppTheme, 6>& allAppThemes() {
    static constexpr std::array<AppTheme, 6> cases = casesIn(kThemeRawValues);
    return cases;
}

AppAppearance appearance(AppTheme theme) {
    switch (theme) {
    case AppTheme::paper:
    case AppTheme::glass: return AppAppearance::light;
    case AppTheme::ink:
    case AppTheme::blueprint:
    case AppTheme::pixel:
    case AppTheme::brutalism: break;
    }
    return AppAppearance::dark;
}

AppTheme themeForLegacyAppearance(AppAppearance appearance) {
    return appearance == AppAppearance::light ? AppTheme::paper : AppTheme::ink;
}

JsonValue toJson(AppAppearance appearance) { return Json::rawValueJson(appearance); }

template <>
AppAppearance fromJson<AppAppearance>(const JsonValue& value) {
    return Json::readRawValue<AppAppearance>(value, "appearance");
}

JsonValue toJson(AppTheme theme) { return Json::rawValueJson(theme); }

template <>
AppTheme fromJson<AppTheme>(const JsonValue& value) {
    return Json::readRawValue<AppTheme>(value, "theme");
}

} // namespace tavrilune
