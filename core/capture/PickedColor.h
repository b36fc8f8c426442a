#pragma once

#include <algorithm>
#include <cstdint>

namespace tavrilune {

// One colour picked from the screen or read from text, in sRGB with 8-bit channels.
// The constructor clamps each channel into 0...255; the fields themselves are plain.
struct PickedColor {
    std::int64_t r = 0;
    std::int64_t g = 0;
    std::int64_t b = 0;

    constexpr PickedColor() = default;
    constexpr PickedColor(std::int64_t red, std::int64_t green, std::int64_t blue)
        : r(std::clamp<std::int64_t>(red, 0, 255)),
          g(std::clamp<std::int64_t>(green, 0, 255)),
          b(std::clamp<std::int64_t>(blue, 0, 255)) {}

    friend bool operator==(const PickedColor&, const PickedColor&) = default;
};

} // namespace tavrilune
