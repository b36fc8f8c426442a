#pragma once

#include <optional>
#include <string_view>

namespace tavrilune {

// Glyph size and the square container it sits in, in points.
struct AppIconMetrics {
    double pointSize = 0;
    double containerSize = 0;
    double corner = 0;

    friend bool operator==(const AppIconMetrics&, const AppIconMetrics&) = default;
};

// One of the five standard icon sizes, or custom metrics used as given.
struct AppIconSize {
    enum class Kind { custom, xs, sm, md, lg, xl };
    Kind kind = Kind::md;
    AppIconMetrics customMetrics; // custom only; zero for the standard sizes

    static constexpr AppIconSize xs() { return {Kind::xs, {}}; }
    static constexpr AppIconSize sm() { return {Kind::sm, {}}; }
    static constexpr AppIconSize md() { return {Kind::md, {}}; }
    static constexpr AppIconSize lg() { return {Kind::lg, {}}; }
    static constexpr AppIconSize xl() { return {Kind::xl, {}}; }
    static constexpr AppIconSize custom(double pointSize, double containerSize, double corner) {
        return {Kind::custom, {pointSize, containerSize, corner}};
    }

    AppIconMetrics metrics() const;

    friend bool operator==(const AppIconSize&, const AppIconSize&) = default;
};

// "xs" … "xl", as views name the standard sizes; no value for any other name.
std::optional<AppIconSize> standardAppIconSize(std::string_view name);

} // namespace tavrilune
