#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "core/support/Geometry.h"
#include "core/support/RawValue.h"
#include "core/theme/ThemeDefinition.h"

// The geometry of the themed chrome. Unlike the rest of core this works in view
// coordinates: origin at the top-left corner of the piece, y growing downwards.
namespace tavrilune {

// Kind of piece; picks the default corner and the size of signal corners.
enum class PanelShapeRole { panel, card, control, capsule };
// Which background a backdrop paints.
enum class PanelBackdropLevel { base, elevated, sidebar };
// Strength of the glass veil of a surface fill.
enum class PanelGlassLayer { content, control };

std::string_view rawValue(PanelShapeRole value);
std::string_view rawValue(PanelBackdropLevel value);
std::string_view rawValue(PanelGlassLayer value);
template <>
std::optional<PanelShapeRole> fromRawValue<PanelShapeRole>(std::string_view raw);
template <>
std::optional<PanelBackdropLevel> fromRawValue<PanelBackdropLevel>(std::string_view raw);
template <>
std::optional<PanelGlassLayer> fromRawValue<PanelGlassLayer>(std::string_view raw);

namespace ChromeGeometry {

// The corner a piece of this role gets when it is given none.
double defaultCorner(const ThemeMetrics& metrics, PanelShapeRole role);

// The outline of a chrome shape in `bounds`, after insetting by `insetAmount`.
struct Outline {
    enum class Kind { empty, roundedRect, polygon, rect };
    Kind kind = Kind::empty;
    Rect rect;
    double radius = 0;          // roundedRect only
    std::vector<Point> polygon; // polygon only: the eight corners of the octagon, clockwise from top-left

    friend bool operator==(const Outline&, const Outline&) = default;
};

Outline outline(ThemeShapeStyle style, PanelShapeRole role, double corner, double insetAmount, const Rect& bounds);

// The two short lines of a signal-corner border on a piece of w × h: a hazard line
// along the top edge from the left and an alert line along the bottom edge ending at
// the right. None on pieces too narrow to carry them.
struct Segment {
    Point from;
    Point to;

    friend bool operator==(const Segment&, const Segment&) = default;
};

struct CornerSignals {
    Segment hazard;
    Segment alert;
    double lineWidth = 0;

    friend bool operator==(const CornerSignals&, const CornerSignals&) = default;
};

std::optional<CornerSignals> cornerSignals(PanelShapeRole role, double width, double height);

// Bevel edges of a piece of w × h: the first two rectangles (top, left) take the
// highlight colour, the last two (bottom, right) the shadow colour.
struct BevelRects {
    Rect top;
    Rect left;
    Rect bottom;
    Rect right;
};

BevelRects pixelBevel(double width, double height);

// 0, step, 2·step, … up to and including the last value not beyond `extent`, each
// computed as index × step so that long grids do not drift.
std::vector<double> gridPositions(double extent, double step);

// The 4 × 4 markers of the pixel tile grid: at (x + 5, y + 5) of every 64-point grid
// crossing whose column index c and row index r make c + 3r even.
std::vector<Rect> pixelTileMarkers(double width, double height);

// Base opacity of a grid backdrop at a level; 0 for backdrops that draw no grid.
double gridOpacity(ThemeBackdropStyle backdrop, PanelBackdropLevel level);

} // namespace ChromeGeometry
} // namespace tavrilune
