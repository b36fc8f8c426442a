#include "core/capture/ScreenshotPenGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace tavrilune {
namespace {

double distance(const ScreenshotPoint& a, const ScreenshotPoint& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// A width of at least 1; a NaN width counts as 1.
double atLeastOne(double lineWidth) { return std::max(1.0, lineWidth); }

} // namespace

namespace ScreenshotLineGeometry {

Point axisAligned(Point from, Point to) {
    if (std::abs(to.y - from.y) <= std::abs(to.x - from.x)) {
        return Point{to.x, from.y};
    }
    return Point{from.x, to.y};
}

std::array<double, 2> dashPattern(double lineWidth) {
    const double width = atLeastOne(lineWidth);
    return {1.5 * width, 2.5 * width};
}

std::vector<Point> wavePoints(double startX, double startY, double endX, double endY, double lineWidth, bool yAxisUp) {
    const auto wave = ScreenshotPenGeometry::wavePoints({{startX, startY}, {endX, endY}}, lineWidth, yAxisUp);
    std::vector<Point> points;
    points.reserve(wave.size());
    for (const ScreenshotPoint& point : wave) {
        points.push_back(Point{point.x, point.y});
    }
    return points;
}

} // namespace ScreenshotLineGeometry

namespace ScreenshotPenGeometry {

double length(const std::vector<ScreenshotPoint>& points) {
    double total = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        total += distance(points[i - 1], points[i]);
    }
    return total;
}

std::vector<ScreenshotPoint> resampled(const std::vector<ScreenshotPoint>& points, double spacing) {
    if (points.size() < 2 || !(spacing > 0)) {
        return points;
    }
    const double total = length(points);
    if (!(total > 0)) {
        return {points.front()};
    }
    // A non-finite stroke has no arc length to walk.
    if (!std::isfinite(total) || !std::isfinite(spacing)) {
        return {points.front(), points.back()};
    }
    spacing = std::max(spacing, total / resamplingCap);

    std::vector<ScreenshotPoint> output;
    output.reserve(static_cast<std::size_t>(total / spacing) + 2);
    output.push_back(points.front());
    double carried = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const ScreenshotPoint& a = points[i - 1];
        const ScreenshotPoint& b = points[i];
        const double segment = distance(a, b);
        if (!(segment > 0)) {
            continue;
        }
        if (carried + segment < spacing) {
            carried += segment;
            continue;
        }
        double mark = spacing - carried;
        std::optional<double> lastPlaced;
        while (mark <= segment) {
            const double t = mark / segment;
            output.push_back(ScreenshotPoint{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
            lastPlaced = mark;
            mark += spacing;
        }
        // Rounding can leave the first mark just past a segment that reaches it.
        carried = lastPlaced ? segment - *lastPlaced : carried + segment;
    }
    if (carried > 0.01 * spacing) {
        output.push_back(points.back());
    }
    return output;
}

std::vector<ScreenshotPoint> smoothed(const std::vector<ScreenshotPoint>& points, int radius) {
    const std::size_t count = points.size();
    if (count < 3 || radius < 1) {
        return points;
    }
    // Prefix sums make every window a subtraction.
    std::vector<ScreenshotPoint> sums(count + 1);
    for (std::size_t i = 0; i < count; ++i) {
        sums[i + 1] = ScreenshotPoint{sums[i].x + points[i].x, sums[i].y + points[i].y};
    }
    std::vector<ScreenshotPoint> output(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t k = std::min({static_cast<std::size_t>(radius), i, count - 1 - i});
        if (k == 0) {
            // Exactly the end point, without the rounding of a difference of sums.
            output[i] = points[i];
            continue;
        }
        const ScreenshotPoint& high = sums[i + k + 1];
        const ScreenshotPoint& low = sums[i - k];
        const double n = static_cast<double>(2 * k + 1);
        output[i] = ScreenshotPoint{(high.x - low.x) / n, (high.y - low.y) / n};
    }
    return output;
}

std::vector<ScreenshotPoint> strokePoints(const std::vector<ScreenshotPoint>& points, double lineWidth) {
    return smoothed(resampled(points, std::max(1.0, lineWidth / 2)), smoothingRadius);
}

std::vector<ScreenshotPoint> wavePoints(const std::vector<ScreenshotPoint>& points, double lineWidth, bool yAxisUp) {
    const double width = atLeastOne(lineWidth);
    const double amplitude = std::max(2.0, 1.2 * width) * (yAxisUp ? -1 : 1);
    const double waveLength = std::max(6 * width, 10.0);

    std::vector<ScreenshotPoint> path = smoothed(resampled(points, waveLength / 16), waveSmoothingRadius);
    const std::size_t count = path.size();
    if (count < 3) {
        return path;
    }
    std::vector<double> arc(count, 0.0);
    for (std::size_t i = 1; i < count; ++i) {
        arc[i] = arc[i - 1] + distance(path[i - 1], path[i]);
    }
    const double total = arc.back();
    if (!(total > 0.0001)) {
        return path;
    }

    constexpr std::size_t tangentWindow = 4;
    const double halfWave = waveLength / 2;
    std::vector<ScreenshotPoint> output(count);
    for (std::size_t i = 0; i < count; ++i) {
        const ScreenshotPoint& from = path[i >= tangentWindow ? i - tangentWindow : 0];
        const ScreenshotPoint& to = path[std::min(i + tangentWindow, count - 1)];
        double tx = to.x - from.x;
        double ty = to.y - from.y;
        const double tangentLength = std::hypot(tx, ty);
        if (tangentLength < 1e-9) {
            tx = 1;
            ty = 0;
        } else {
            tx /= tangentLength;
            ty /= tangentLength;
        }
        const double envelope = std::min({1.0, arc[i] / halfWave, (total - arc[i]) / halfWave});
        const double eased = envelope * envelope * (3 - 2 * envelope);
        const double offset = amplitude * std::sin(2 * std::numbers::pi * arc[i] / waveLength) * eased;
        output[i] = ScreenshotPoint{path[i].x + offset * ty, path[i].y - offset * tx};
    }
    return output;
}

} // namespace ScreenshotPenGeometry

} // namespace tavrilune
