#pragma once

#include <vector>

#include "core/support/Geometry.h"

// The rounded corners of a captured region, drawn the same way wherever they show: on the
// exported image and around the selection in the overlay. Each corner is a superellipse
// quadrant (exponent 3) rather than a circle: its curvature falls to zero where it meets
// a straight side, so the outline bends smoothly into the edge.
namespace tavrilune::ScreenshotCornerGeometry {

// Corners at or below this radius are square.
inline constexpr double minimumRadius = 0.25;
// Points along each quadrant, both ends included.
inline constexpr int pointsPerCorner = 25;

// The radius drawn on a rectangle of w × h: never negative, never more than half the
// short side.
double clampedRadius(double width, double height, double radius);

// The closed outline of the rectangle (x, y, width, height) with its corners rounded by
// `radius` (clamped as above), in a y-down space, clockwise from the top-left corner's
// start on the left side; the last point is not repeated. Four points, the rectangle's
// corners, when the radius is at or below `minimumRadius`.
std::vector<Point> outline(double x, double y, double width, double height, double radius);

} // namespace tavrilune::ScreenshotCornerGeometry
