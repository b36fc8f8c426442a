#pragma once

#include "core/capture/ScreenshotAnnotation.h"

// The colour wheel of the toolbar: a disc of hue (the angle, clockwise from the right
// with y down) and saturation (the distance from the centre), and a brightness slider.
namespace tavrilune::ScreenshotColorWheel {

// The slider never goes darker than this.
inline constexpr double minimumBrightness = 0.05;

struct Position {
    // 0 ≤ hue < 1.
    double hue = 0;
    double saturation = 1;
    double brightness = 1;

    friend bool operator==(const Position&, const Position&) = default;
};

// Where the wheel starts for a colour: its hue (0 for greys), saturation and brightness,
// the brightness raised to the slider's minimum.
Position start(const ScreenshotAnnotationColor& initial);

// The hue and saturation under a point of a disc of `diameter` (its own space, y down); a
// point past the rim gives saturation 1. The brightness is kept.
Position pick(Position position, double x, double y, double diameter);

// The colour at a position, each channel rounded to 8 bits.
ScreenshotAnnotationColor selectedColor(const Position& position);

} // namespace tavrilune::ScreenshotColorWheel
