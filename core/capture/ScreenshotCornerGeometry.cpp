#include "core/capture/ScreenshotCornerGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavrilune::ScreenshotCornerGeometry {

double clampedRadius(double width, double height, double radius) {
    const double limit = std::max(std::min(std::abs(width), std::abs(height)) / 2, 0.0);
    return std::clamp(std::isnan(radius) ? 0.0 : radius, 0.0, limit);
}

std::vector<Point> outline(double x, double y, double width, double height, double radius) {
    const double r = clampedRadius(width, height, radius);
    if (r <= minimumRadius) {
        return {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}};
    }
    constexpr double exponent = 3;
    constexpr int steps = pointsPerCorner - 1;
    // Clockwise from the top left: each quadrant runs from the previous side to the next,
    // its angle rising from the horizontal or falling from the vertical.
    const struct {
        Point centre;
        double sx;
        double sy;
        bool rising;
    } corners[] = {
        {{x + r, y + r}, -1, -1, true},
        {{x + width - r, y + r}, 1, -1, false},
        {{x + width - r, y + height - r}, 1, 1, true},
        {{x + r, y + height - r}, -1, 1, false},
    };
    std::vector<Point> points;
    points.reserve(4 * pointsPerCorner);
    for (const auto& corner : corners) {
        for (int i = 0; i <= steps; ++i) {
            const double quarter = std::numbers::pi / 2 * i / steps;
            const double t = corner.rising ? quarter : std::numbers::pi / 2 - quarter;
            points.push_back({corner.centre.x + corner.sx * r * std::pow(std::abs(std::cos(t)), 2 / exponent),
                              corner.centre.y + corner.sy * r * std::pow(std::abs(std::sin(t)), 2 / exponent)});
        }
    }
    return points;
}

} // namespace tavrilune::ScreenshotCornerGeometry
