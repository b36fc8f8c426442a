#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QImage>

#include "core/capture/ScreenshotAnnotation.h"
#include "core/capture/ScreenshotSelectionGeometry.h"
#include "core/capture/ScreenshotStyle.h"

namespace tavrilune {

// What an export of a capture needs, copied out of the session, so that the render runs
// on any thread without touching the session. The image is shared, never written.
struct ScreenshotRenderSnapshot {
    // The frozen screen, or the stitched long image.
    QImage source;
    // The screen the image shows and the region to export, in desktop points; for a long
    // image both are the whole image at one point a pixel.
    ScreenshotRect screenFrame;
    ScreenshotRect selection;
    // The committed annotations, then the one being drawn.
    std::vector<ScreenshotAnnotation> annotations;
    ScreenshotStyle style;
};

// The exported PNG: the selection cut out, its annotations drawn, the style's corners,
// padding and shadow added. Nothing when the cut is empty, when a mosaic has no sample
// (an export never leaves a mosaic out) or when composing fails.
std::optional<std::vector<std::uint8_t>> renderScreenshotPNG(const ScreenshotRenderSnapshot& snapshot);

} // namespace tavrilune
