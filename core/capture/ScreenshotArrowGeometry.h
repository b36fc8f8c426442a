#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "core/support/Geometry.h"

// Arrow heads and bends, in whatever unit the caller draws in (view points or pixels).
// Operations that bend take `yAxisUp`: false for y-down drawing, true for y-up, so that
// a stroke bends to the same side on screen in both.
namespace tavrilune {

// The four points of a drawn arrow.
struct ScreenshotArrowLayout {
    Point tip;
    // Where the shaft stops: the centre of the head's base.
    Point shaftEnd;
    // The wing on the left of the direction of travel in a y-up frame.
    Point left;
    Point right;

    friend bool operator==(const ScreenshotArrowLayout&, const ScreenshotArrowLayout&) = default;
};

namespace ScreenshotArrowGeometry {

// The head never takes more than this share of the arrow.
inline constexpr double headShare = 0.45;
// Arrows, heads, bends and waves shorter than this have no direction.
inline constexpr double degenerateLength = 0.0001;

// Nothing for an arrow or head of practically zero length. The head angle is the
// half-angle between the shaft and each wing.
std::optional<ScreenshotArrowLayout> layout(double startX, double startY, double endX, double endY, double headLength,
                                            double headAngleRadians);
// The (left, right) wings of `layout`.
std::optional<std::pair<Point, Point>> headPoints(double startX, double startY, double endX, double endY,
                                                  double headLength, double headAngleRadians);

} // namespace ScreenshotArrowGeometry

// A curved arrow is the quadratic Bézier curve from its start through a control point to
// its end; the bend is a signed fraction of the arrow's length.
namespace ScreenshotCurvedArrowGeometry {

inline constexpr double defaultCurvature = 0.28;

// The bend of a new arrow: negative for one that points leftwards, so that arrows bend
// to the same side whichever way they are drawn.
double curvature(double startX, double startY, double endX, double endY, double magnitude);
// The chord's midpoint pushed by curvature × length along the chord's normal.
Point controlPoint(double startX, double startY, double endX, double endY, double curvature, bool yAxisUp);
// max(segments, 2) + 1 points along the curve, both ends included.
std::vector<Point> samplePoints(double startX, double startY, double endX, double endY, double curvature, int segments);

} // namespace ScreenshotCurvedArrowGeometry

} // namespace tavrilune
