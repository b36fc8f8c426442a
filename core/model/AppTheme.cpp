#include "core/model/AppTheme.h"

#include <fmt/format.h>

namespace tavrilune {

namespace {

constexpr std::array<std::string_view, 2> kAppearanceRawValues = {"dark", "light"};
constexpr std::array<std::string_view, 6> kThemeRawValues = {"ink",   "paper", "blueprint",
                                                             "glass", "pixel", "brutalism"};

template <typename Enum, std::size_t N>
std::optional<Enum> lookUp(const std::array<Enum, N>& cases, std::string_view raw) {
    for (Enum value : cases) {
        if (rawValue(value) == raw) return value;
    }
    return std::nullopt;
}

template <typename Enum>
Enum decodeRaw(const JsonValue& value, std::string_view what) {
    const std::string raw = Json::readString(value, what);
    if (auto decoded = fromRawValue<Enum>(raw)) return *decoded;
    throw JsonDecodingError(fmt::format("{}: unknown value \"{}\"", what, raw));
}

} // namespace

std::string_view rawValue(AppAppearance appearance) {
    return kAppearanceRawValues[static_cast<std::size_t>(appearance)];
}

template <>
std::optional<AppAppearance> fromRawValue<AppAppearance>(std::string_view raw) {
    return lookUp(allAppAppearances(), raw);
}

const std::array<AppAppearance, 2>& allAppAppearances() {
    static constexpr std::array<AppAppearance, 2> cases = {AppAppearance::dark, AppAppearance::light};
    return cases;
}

std::string_view rawValue(AppTheme theme) {
    return kThemeRawValues[static_cast<std::size_t>(theme)];
}

template <>
std::optional<AppTheme> fromRawValue<AppTheme>(std::string_view raw) {
    return lookUp(allAppThemes(), raw);
}

const std::array<AppTheme, 6>& allAppThemes() {
    static constexpr std::array<AppTheme, 6> cases = {AppTheme::ink,   AppTheme::paper, AppTheme::blueprint,
                                                      AppTheme::glass, AppTheme::pixel, AppTheme::brutalism};
    return cases;
}

AppAppearance appearance(AppTheme theme) {
    switch (theme) {
    case AppTheme::paper:
    case AppTheme::glass:
        return AppAppearance::light;
    case AppTheme::ink:
    case AppTheme::blueprint:
    case AppTheme::pixel:
    case AppTheme::brutalism:
        break;
    }
    return AppAppearance::dark;
}

AppTheme themeForLegacyAppearance(AppAppearance appearance) {
    return appearance == AppAppearance::light ? AppTheme::paper : AppTheme::ink;
}

JsonValue toJson(AppAppearance appearance) {
    return JsonValue(std::string(rawValue(appearance)));
}

template <>
AppAppearance fromJson<AppAppearance>(const JsonValue& value) {
    return decodeRaw<AppAppearance>(value, "appearance");
}

JsonValue toJson(AppTheme theme) {
    return JsonValue(std::string(rawValue(theme)));
}

template <>
AppTheme fromJson<AppTheme>(const JsonValue& value) {
    return decodeRaw<AppTheme>(value, "theme");
}

} // namespace tavrilune
