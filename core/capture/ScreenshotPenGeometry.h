#pragma once

#include <array>
#include <vector>

#include "core/capture/ScreenshotAnnotation.h"
#include "core/support/Geometry.h"

// Straight lines and freehand strokes as they are drawn, in the caller's drawing unit.
// Every operation is linear in the number of points: the overlay runs them on each
// redraw of a stroke.
namespace tavrilune {

namespace ScreenshotLineGeometry {

// The end moved onto the horizontal or vertical through the start; a 45° drag is
// horizontal.
Point axisAligned(Point from, Point to);
// Dash and gap lengths: 1.5 and 2.5 line widths, for a width of at least 1.
std::array<double, 2> dashPattern(double lineWidth);
// The polyline of a wavy straight line: the pen wave of the two end points.
std::vector<Point> wavePoints(double startX, double startY, double endX, double endY, double lineWidth, bool yAxisUp);

} // namespace ScreenshotLineGeometry

namespace ScreenshotPenGeometry {

// Never more than about this many steps, however long the stroke.
inline constexpr double resamplingCap = 6000;
inline constexpr int smoothingRadius = 4;
inline constexpr int waveSmoothingRadius = 8;

// The polyline's length; 0 for fewer than two points.
double length(const std::vector<ScreenshotPoint>& points);
// Points at equal arc-length spacing from the first, the last point appended unless the
// final step is under 1 % of the spacing. The spacing widens to a 6000th of the stroke.
std::vector<ScreenshotPoint> resampled(const std::vector<ScreenshotPoint>& points, double spacing);
// The centred moving average; the window shrinks near the ends, so the end points stay.
std::vector<ScreenshotPoint> smoothed(const std::vector<ScreenshotPoint>& points, int radius);
// The stroke to draw: resampled every max(1, lineWidth / 2), then smoothed.
std::vector<ScreenshotPoint> strokePoints(const std::vector<ScreenshotPoint>& points, double lineWidth);
// The stroke as a wave that starts and ends on it and reaches full amplitude half a wave
// length in from each end.
std::vector<ScreenshotPoint> wavePoints(const std::vector<ScreenshotPoint>& points, double lineWidth, bool yAxisUp);

} // namespace ScreenshotPenGeometry

} // namespace tavrilune
