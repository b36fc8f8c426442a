#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/model/PanelPlacement.h"

// The rules of screenshots pinned to the screen: how large a pin is, which screen it
// goes to, how many pixels it keeps and what the board admits, where it sits and how
// the wheel zooms it. Desktop space: points, origin at the bottom left, y up.
namespace tavrilune::ScreenshotPinPolicy {

inline constexpr std::int64_t maximumPinCount = 12;
inline constexpr std::int64_t maximumImageCost = 268'435'456; // 256 MiB
// The level of the bottom pin; each pin above it takes the next number.
inline constexpr int baseLevel = 1020;
// The shortest side of a pin, in points.
inline constexpr double minimumSide = 40;
// The clear margin around the image that holds its shadow.
inline constexpr double shadowPad = 10;
inline constexpr double closeSize = 20;
inline constexpr double closeInset = 4;
inline constexpr double minimumZoom = 0.35;
inline constexpr double maximumZoom = 4;
// How much of a zoomed window's frame stays inside the visible frame, in points.
inline constexpr double zoomVisibleMargin = 40;
// The scale of a pin that has no screen to take one from.
inline constexpr double fallbackBackingScale = 2;

struct PinSize {
    double width = 0;
    double height = 0;

    double longest() const { return width > height ? width : height; }

    friend bool operator==(const PinSize&, const PinSize&) = default;
};

// Each side raised to at least 40 points; a side that is no number counts as 0.
PinSize displaySize(double width, double height);

// The screen a pin without a preferred screen goes to: the first whose frame holds the
// anchor, else the main screen, else the first; none without screens.
std::optional<std::size_t> screenIndex(std::span<const PanelScreenFrame> frames, PanelPoint anchor,
                                       std::optional<std::size_t> mainIndex);

// The largest pixel side kept of a pin's picture: its longest side in points at the
// screen's scale, rounded half away from zero.
std::int64_t targetPixelSize(double longestSide, double backingScale);

// Four bytes a pixel, each side counted as at least 1; saturates instead of overflowing.
std::int64_t imageCost(std::int64_t pixelWidth, std::int64_t pixelHeight);

// Whether one more pin of `cost` may open: fewer than 12 open, and the total after it
// at most 256 MiB.
bool admits(std::int64_t openPins, std::int64_t totalCost, std::int64_t cost);

// The image's lower-left corner for a pin centred on `anchor`, held inside the visible
// frame when there is one; where the pin is larger, its right or top edge lines up with
// the frame's.
PanelPoint corner(PanelPoint anchor, PinSize size, const std::optional<PanelScreenFrame>& visibleFrame);

// The window's frame around an image whose lower-left corner is `imageCorner`: the
// shadow margin on every side.
PanelScreenFrame windowFrame(PanelPoint imageCorner, PinSize imageSize);

// The wheel's vertical travel: the pixel distance when the device reports one, else
// 8 points a notch of 120 angle units.
double scrollDelta(double pixelDeltaY, double angleDeltaY);

// The zoom after the wheel moved `dy` (`inverted` when the device reverses direction):
// none when the movement is too small to handle; the same zoom when the change would be
// unnoticeable; otherwise zoom × e^(0.012 s), s = dy inverted and −dy otherwise, held
// within 0.35…4.
std::optional<double> zoomAfterScroll(double zoom, double dy, bool inverted);

// The origin of a window frame of `size` centred on `center`, pulled back so that at
// least 40 points of it stay inside the visible frame in each direction.
PanelPoint zoomLayoutOrigin(PanelPoint center, PinSize size, const std::optional<PanelScreenFrame>& visibleFrame);

} // namespace tavrilune::ScreenshotPinPolicy
