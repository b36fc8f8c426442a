#pragma once

#include "core/support/Geometry.h"

// Where the collage's preview sits in its column, in the column's top-left, y-down
// points.
namespace tavrilune::CollageCanvasGeometry {

// The part of a column the canvas may take: 28 points in from each side, 24 from the
// top and 72 from the bottom, where the floating bars sit; at least 1 × 1.
Rect availableArea(double columnWidth, double columnHeight);

// The largest rectangle of `aspect` (width over height) centred in `area`; the zero
// rectangle when the area or the aspect is not positive.
Rect letterboxedRect(const Rect& area, double aspect);

// Preview points per export pixel at scale 1: the canvas's height over 1080.
double previewScale(double canvasHeight);

} // namespace tavrilune::CollageCanvasGeometry
