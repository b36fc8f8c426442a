#include "core/capture/ScreenshotColorWheel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tavrilune::ScreenshotColorWheel {

Position start(const ScreenshotAnnotationColor& initial) {
    const ScreenshotAnnotationColor::RGB rgb = initial.rgb();
    const double highest = std::max({rgb.red, rgb.green, rgb.blue});
    const double lowest = std::min({rgb.red, rgb.green, rgb.blue});
    const double chroma = highest - lowest;
    Position position;
    position.brightness = std::max(highest, minimumBrightness);
    position.saturation = highest > 0 ? chroma / highest : 0;
    if (chroma <= 0) {
        position.hue = 0;
        return position;
    }
    double sixths = 0;
    if (highest == rgb.red) {
        sixths = std::fmod((rgb.green - rgb.blue) / chroma + 6, 6);
    } else if (highest == rgb.green) {
        sixths = (rgb.blue - rgb.red) / chroma + 2;
    } else {
        sixths = (rgb.red - rgb.green) / chroma + 4;
    }
    position.hue = sixths / 6;
    return position;
}

Position pick(Position position, double x, double y, double diameter) {
    const double radius = diameter / 2;
    const double dx = x - radius;
    const double dy = y - radius;
    const double angle = std::atan2(dy, dx);
    position.hue = (angle < 0 ? angle + 2 * std::numbers::pi : angle) / (2 * std::numbers::pi);
    if (position.hue >= 1) {
        position.hue = 0;
    }
    position.saturation = radius > 0 ? std::min(std::hypot(dx, dy) / radius, 1.0) : 0;
    return position;
}

ScreenshotAnnotationColor selectedColor(const Position& position) {
    const double hue = std::isfinite(position.hue) ? position.hue - std::floor(position.hue) : 0;
    const double saturation = std::clamp(std::isfinite(position.saturation) ? position.saturation : 0, 0.0, 1.0);
    const double value = std::clamp(std::isfinite(position.brightness) ? position.brightness : 0, 0.0, 1.0);
    const double sixths = hue * 6;
    const int sector = static_cast<int>(std::floor(sixths)) % 6;
    const double fraction = sixths - std::floor(sixths);
    const double p = value * (1 - saturation);
    const double q = value * (1 - saturation * fraction);
    const double t = value * (1 - saturation * (1 - fraction));
    const std::array<std::array<double, 3>, 6> sectors{{
        {value, t, p},
        {q, value, p},
        {p, value, t},
        {p, q, value},
        {t, p, value},
        {value, p, q},
    }};
    const auto& [red, green, blue] = sectors[static_cast<std::size_t>(sector)];
    return ScreenshotAnnotationColor::fromRGB(red, green, blue);
}

} // namespace tavrilune::ScreenshotColorWheel
