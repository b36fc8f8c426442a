#pragma once

#include <cstdint>

namespace tavrilune {

// An sRGB colour with straight (not premultiplied) alpha, components in 0...1.
struct ThemeColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    // #RRGGBB, each byte divided by 255, at the given opacity.
    static constexpr ThemeColor rgb(std::uint32_t hex, double opacity = 1) {
        return ThemeColor{((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, opacity};
    }
    static constexpr ThemeColor white(double opacity = 1) { return ThemeColor{1, 1, 1, opacity}; }
    static constexpr ThemeColor black(double opacity = 1) { return ThemeColor{0, 0, 0, opacity}; }
    static constexpr ThemeColor clear() { return ThemeColor{0, 0, 0, 0}; }

    // The same colour with its opacity multiplied by `factor`.
    constexpr ThemeColor opacity(double factor) const { return ThemeColor{red, green, blue, alpha * factor}; }

    friend bool operator==(const ThemeColor&, const ThemeColor&) = default;
};

} // namespace tavrilune
