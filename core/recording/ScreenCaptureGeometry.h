#pragma once

#include <cstdint>
#include <optional>

#include "core/support/Geometry.h"

namespace tavrilune {

// A recording selection is given as its four stored numbers in desktop points (bottom-left
// origin, y up); its width and height may be negative and are standardised here.
namespace ScreenCaptureGeometry {

struct PixelSize {
    std::int64_t width = 0;
    std::int64_t height = 0;

    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// Pixels covered by a point size on a display of the given backing scale; each side at
// least 2, and a scale of 0 or less counts as 0.
PixelSize nativePixelSize(double pointWidth, double pointHeight, double backingScale);

// A stream's side in pixels for `points` of a selection at `scale`: rounded (halves away
// from zero), then made even by rounding down, at least 2.
std::int64_t evenPixelSide(double points, double scale);

// The selection relative to a screen, measured from that screen's top-left corner with y
// down, as a capture stream's source rectangle expects.
Rect sourceRect(const Rect& selection, const Rect& screenFrame);

// The point measured from the selection's top-left corner with y down, or no value when it
// lies outside (left and bottom edges inside, right and top edges outside).
std::optional<Point> selectionLocalPoint(double globalX, double globalY, const Rect& selection);

} // namespace ScreenCaptureGeometry

namespace ScreenRecordExportScale {

struct Fit {
    std::int64_t width = 0;
    std::int64_t height = 0;
    double scale = 1;

    friend bool operator==(const Fit&, const Fit&) = default;
};

// Shrinks a size so that its longest edge is at most maxEdge, never enlarging, and makes
// both sides even (a side of 1 becomes 0); callers apply their own minimum afterwards.
Fit fit(double width, double height, double maxEdge);

} // namespace ScreenRecordExportScale

} // namespace tavrilune
