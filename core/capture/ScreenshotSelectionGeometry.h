#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "core/support/Geometry.h"
#include "core/support/Json.h"
#include "core/support/RawValue.h"

// Plane geometry of capture regions in global screen points (origin at the bottom left
// of the primary display, y up). Every policy here standardizes its rectangles first, so
// a selection dragged in any direction behaves like its positive-size form.
namespace tavrilune {

// A capture, window, element or recording region. Nothing is clamped or standardized on
// creation, so a raw value may carry a negative width or height.
struct ScreenshotRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    ScreenshotRect standardized() const;
    double minX() const;
    double maxX() const;
    double minY() const;
    double maxY() const;
    double midX() const;
    double midY() const;
    double area() const;

    // Half-open: the right and top edges are outside.
    bool contains(double px, double py) const;
    // Absent unless the overlap has a strictly positive width and height, so rectangles
    // touching along an edge or at a corner do not intersect.
    std::optional<ScreenshotRect> intersection(const ScreenshotRect& other) const;

    friend bool operator==(const ScreenshotRect&, const ScreenshotRect&) = default;
};

// Keys "x", "y", "width", "height"; all four are required numbers.
JsonValue toJson(const ScreenshotRect& rect);
template <>
ScreenshotRect fromJson<ScreenshotRect>(const JsonValue& value);

// The edge or corner of a selection that a resize drag moves.
enum class ScreenshotResizeHandle { top, bottom, left, right, topLeft, topRight, bottomLeft, bottomRight };

std::string_view rawValue(ScreenshotResizeHandle handle);
template <>
std::optional<ScreenshotResizeHandle> fromRawValue<ScreenshotResizeHandle>(std::string_view raw);
const std::array<ScreenshotResizeHandle, 8>& allScreenshotResizeHandles();

namespace ScreenshotSelectionPolicy {

inline constexpr double minimumSide = 4.0;

// Slides the rectangle inside the bounds keeping its size; only a side longer than the
// bounds is cut, to the bounds' span from their minimum edge.
ScreenshotRect clamp(const ScreenshotRect& rect, const ScreenshotRect& bounds);
bool isValidSelection(const ScreenshotRect& rect);
ScreenshotRect rect(Point from, Point to, const ScreenshotRect& bounds);

} // namespace ScreenshotSelectionPolicy

namespace ScreenshotSelectionMove {

ScreenshotRect move(const ScreenshotRect& rect, double dx, double dy, const ScreenshotRect& bounds);

} // namespace ScreenshotSelectionMove

namespace ScreenshotSelectionResize {

// A whole edge is a handle; corners win over edges, top over bottom and left over right.
std::optional<ScreenshotResizeHandle> handle(double x, double y, const ScreenshotRect& rect, double tolerance);
// Never flips: a drag past the opposite edge stops at the minimum size.
ScreenshotRect resize(const ScreenshotRect& rect, ScreenshotResizeHandle handle, double toX, double y,
                      const ScreenshotRect& bounds, double minimumSide);

} // namespace ScreenshotSelectionResize

namespace ScreenshotScreenMapping {

// Proportional; not clamped into the target.
ScreenshotRect map(const ScreenshotRect& rect, const ScreenshotRect& from, const ScreenshotRect& to);

} // namespace ScreenshotScreenMapping

namespace ScreenshotSnapPolicy {

inline constexpr double defaultThreshold = 8.0;

ScreenshotRect snapRect(const ScreenshotRect& proposed, const std::vector<ScreenshotRect>& windows, double threshold);

} // namespace ScreenshotSnapPolicy

namespace ScreenshotWindowHitTest {

// The first rectangle holding the point; the list runs front to back, so that is the
// front-most window.
std::optional<ScreenshotRect> windowUnderPoint(double x, double y, const std::vector<ScreenshotRect>& windows);

} // namespace ScreenshotWindowHitTest

} // namespace tavrilune
