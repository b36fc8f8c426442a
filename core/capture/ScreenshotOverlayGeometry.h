#pragma once

#include <optional>
#include <string>

#include "core/capture/ScreenshotSelectionGeometry.h"
#include "core/support/Geometry.h"

// Where the capture overlay draws: its view space has the origin at the captured
// screen's top-left corner and y growing downwards, in points. Every controller
// rectangle (desktop points, y up) reaches the overlay's layers through `viewRect`.
namespace tavrilune {

// A rectangle of the overlay's view space.
struct ScreenshotViewRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
    // Grown by `amount` on every side.
    ScreenshotViewRect grown(double amount) const {
        return {x - amount, y - amount, width + 2 * amount, height + 2 * amount};
    }

    friend bool operator==(const ScreenshotViewRect&, const ScreenshotViewRect&) = default;
};

namespace ScreenshotOverlayGeometry {

// Output padding above this shows as a half-cleared ring and a dashed outline.
inline constexpr double paddingRingThreshold = 0.5;
// The ring's corner grows with the padding.
inline constexpr double ringCornerPerPadding = 0.15;
// Hover outlines: an element gets rounded corners, a window square ones.
inline constexpr double hoverOutlineWidth = 2;
inline constexpr double elementCornerRadius = 2;
// The selection frame, heavier while the pointer is over the selection or a handle.
inline constexpr double frameWidth = 1.5;
inline constexpr double emphasisedFrameWidth = 2.5;
inline constexpr double handleSide = 7;
inline constexpr double activeHandleSide = 9;
// The size badge sits this far above the padding, never nearer the top than its floor.
inline constexpr double sizeBadgeGap = 16;
inline constexpr double sizeBadgeMinimumY = 14;
// The status capsule's centre above the bottom edge, and its gap above a toolbar that
// it would otherwise cover.
inline constexpr double statusCapsuleBottomGap = 40;
inline constexpr double statusCapsuleToolbarGap = 8;

// The rectangle in view space: its smaller corner moved by the screen frame's origin and
// flipped by its height. A negative width or height is taken as its standardised form,
// so a rectangle being dragged upwards covers the same area on screen as in the desktop.
ScreenshotViewRect viewRect(const ScreenshotRect& rect, const ScreenshotRect& screenFrame);

// The frame of a layer fitted to `rect`: at least one point each way, centred on the
// rectangle's middle.
ScreenshotViewRect framed(const ScreenshotViewRect& rect);

// The region the dimming cuts out and the chrome frames: while the user is still choosing
// (`choosing`: the phase is idle or selecting) the one being dragged wins over the
// confirmed one.
std::optional<ScreenshotRect> activeSelection(bool choosing, const std::optional<ScreenshotRect>& selection,
                                              const std::optional<ScreenshotRect>& draftSelection);

// The output corner radius as drawn on a selection of w × h: never negative, never more
// than half the short side. It rounds the cut-out, the frame and the annotation clip.
double cornerRadius(double width, double height, double styleCornerRadius);
// The output padding as drawn: never negative.
double padding(double contentPadding);
bool showsPaddingRing(double contentPadding);
// The corner of the padding ring around a selection of corner `corner`.
double ringCornerRadius(double corner, double padding);

double frameLineWidth(bool emphasised);
double handleSideLength(bool active);
// The centre of a resize handle on the selection.
Point handleCenter(ScreenshotResizeHandle handle, const ScreenshotViewRect& selection);

// The size badge's text: the width and height rounded to whole points, halves away from
// zero, joined by " × ".
std::string sizeBadgeText(double width, double height);
// Centred above the selection and its padding.
Point sizeBadgeCenter(const ScreenshotViewRect& selection, double padding);
// Centred near the bottom edge; when a capsule of `capsule` there would cover the toolbar
// (a selection low on the screen pushes the toolbar down to the same place), just above
// the toolbar instead.
Point statusCapsuleCenter(double canvasWidth, double canvasHeight, Size capsule,
                          const std::optional<ScreenshotViewRect>& toolbar);

} // namespace ScreenshotOverlayGeometry
} // namespace tavrilune
