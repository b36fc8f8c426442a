#pragma once

#include "core/capture/ScreenshotSelectionGeometry.h"
#include "core/model/PanelPlacement.h"
#include "core/support/Geometry.h"

// The capture's rectangles as panel frames and back: both are in desktop points.
namespace tavrilune {

inline ScreenshotRect rectOf(const PanelScreenFrame& frame) { return {frame.x, frame.y, frame.width, frame.height}; }

inline ScreenshotRect rectOf(const Rect& rect) { return {rect.minX(), rect.minY(), rect.width(), rect.height()}; }

inline PanelScreenFrame frameOf(const ScreenshotRect& rect) { return {rect.x, rect.y, rect.width, rect.height}; }

} // namespace tavrilune
