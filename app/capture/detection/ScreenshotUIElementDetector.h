#pragma once

#include <cstdint>
#include <optional>

#include "app/platform/AccessibilityTree.h"
#include "core/capture/ScreenshotSelectionGeometry.h"
#include "core/support/Clock.h"
#include "core/support/Geometry.h"

namespace tavrilune {

namespace ScreenshotUIElementDetector {

// How long one accessibility call may wait for the other application.
inline constexpr double messagingTimeout = 0.08;

// The frame of the best accessibility element under `point`, clipped to the window and
// the screen, or nothing; everything in desktop points. `processID` owns the window under
// the point. Blocks for at most the detection budget plus one call's timeout, so it runs
// off the main thread; two detections may overlap. `accessibilityScreenTop` is kept for callers that
// pass it: the tree already speaks desktop points.
std::optional<ScreenshotRect> detect(AccessibilityTree& tree, const Clock& clock, Point point, std::int32_t processID,
                                     double accessibilityScreenTop, const ScreenshotRect& windowRect,
                                     const ScreenshotRect& screenBounds);

} // namespace ScreenshotUIElementDetector

} // namespace tavrilune
