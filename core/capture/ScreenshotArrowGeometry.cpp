#include "core/capture/ScreenshotArrowGeometry.h"

#include <algorithm>
#include <cmath>

namespace tavrilune {

namespace ScreenshotArrowGeometry {

std::optional<ScreenshotArrowLayout> layout(double startX, double startY, double endX, double endY, double headLength,
                                            double headAngleRadians) {
    const double dx = endX - startX;
    const double dy = endY - startY;
    const double length = std::hypot(dx, dy);
    if (!(length > degenerateLength)) {
        return std::nullopt;
    }
    const double head = std::min(headShare * length, headLength);
    if (!(head > degenerateLength)) {
        return std::nullopt;
    }

    const double ux = dx / length;
    const double uy = dy / length;
    const Point shaftEnd{endX - ux * head, endY - uy * head};
    const double halfWidth = head * std::tan(headAngleRadians);
    const Point normal{-uy * halfWidth, ux * halfWidth};
    return ScreenshotArrowLayout{
        Point{endX, endY},
        shaftEnd,
        Point{shaftEnd.x + normal.x, shaftEnd.y + normal.y},
        Point{shaftEnd.x - normal.x, shaftEnd.y - normal.y},
    };
}

std::optional<std::pair<Point, Point>> headPoints(double startX, double startY, double endX, double endY,
                                                  double headLength, double headAngleRadians) {
    const auto arrow = layout(startX, startY, endX, endY, headLength, headAngleRadians);
    if (!arrow) {
        return std::nullopt;
    }
    return std::pair{arrow->left, arrow->right};
}

} // namespace ScreenshotArrowGeometry

namespace ScreenshotCurvedArrowGeometry {

double curvature(double startX, double startY, double endX, double endY, double magnitude) {
    const double dx = endX - startX;
    const double length = std::hypot(dx, endY - startY);
    if (!(length > ScreenshotArrowGeometry::degenerateLength)) {
        return magnitude;
    }
    return -dx / length > ScreenshotArrowGeometry::degenerateLength ? -magnitude : magnitude;
}

namespace {

// The control point for a bend measured in a y-up frame.
Point bentMidpoint(double startX, double startY, double endX, double endY, double bend) {
    const Point mid{(startX + endX) / 2, (startY + endY) / 2};
    const double dx = endX - startX;
    const double dy = endY - startY;
    if (!(std::hypot(dx, dy) > ScreenshotArrowGeometry::degenerateLength)) {
        return mid;
    }
    // bend × length along the unit normal (dy, −dx) / length.
    return Point{mid.x + bend * dy, mid.y - bend * dx};
}

} // namespace

Point controlPoint(double startX, double startY, double endX, double endY, double curvature, bool yAxisUp) {
    return bentMidpoint(startX, startY, endX, endY, yAxisUp ? -curvature : curvature);
}

std::vector<Point> samplePoints(double startX, double startY, double endX, double endY, double curvature,
                                int segments) {
    const Point control = bentMidpoint(startX, startY, endX, endY, curvature);
    const int count = std::max(segments, 2);
    std::vector<Point> points;
    points.reserve(static_cast<std::size_t>(count) + 1);
    for (int i = 0; i <= count; ++i) {
        const double t = static_cast<double>(i) / count;
        const double a = (1 - t) * (1 - t);
        const double b = 2 * (1 - t) * t;
        const double c = t * t;
        points.push_back(Point{a * startX + b * control.x + c * endX, a * startY + b * control.y + c * endY});
    }
    return points;
}

} // namespace ScreenshotCurvedArrowGeometry

} // namespace tavrilune
