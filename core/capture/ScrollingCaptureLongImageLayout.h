#pragma once

#include <cstdint>

#include "core/capture/ScreenshotSelectionGeometry.h"

namespace tavrilune::ScrollingCaptureLongImageLayout {

// Where a stitched image of `pixelWidth` × `pixelHeight` is shown on a screen of
// `screenFrame` (desktop points): fitted into 88 % of its width and 72 % of its height,
// proportions kept, then raised to at least 80 points a side, and centred on it.
ScreenshotRect selection(std::int64_t pixelWidth, std::int64_t pixelHeight, const ScreenshotRect& screenFrame);

} // namespace tavrilune::ScrollingCaptureLongImageLayout
