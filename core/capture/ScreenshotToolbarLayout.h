#pragma once

#include "core/capture/ScreenshotOverlayGeometry.h"

// Where the capture overlay places its floating pieces, in the overlay's view space
// (origin at the captured screen's top-left corner, y down, points).
namespace tavrilune {

namespace ScreenshotToolbarLayout {

// The toolbar is never narrower than this unless the screen is.
inline constexpr double minimumWidth = 720;
// Kept free between the toolbar and the screen's sides.
inline constexpr double sideMargin = 12;
// The toolbar's centre below the selection's padding, and its lowest centre above the
// screen's bottom edge.
inline constexpr double gapBelowSelection = 48;
inline constexpr double bottomClearance = 52;

double width(double canvasWidth, double selectionWidth);
// The centre's x: under the selection's middle, the toolbar kept inside the side margins;
// in the screen's middle when it cannot be.
double centerX(double canvasWidth, double selectionMidX, double toolbarWidth);
// The centre's y: under the selection and its output padding, pushed up only by the
// screen's bottom.
double centerY(double canvasHeight, double selectionMaxY, double contentPadding);

// A rectangle of the view as desktop points (origin at the bottom left, y up), for a
// screen whose frame is `screenFrame`.
ScreenshotRect desktopRect(const ScreenshotViewRect& rect, const ScreenshotRect& screenFrame);

} // namespace ScreenshotToolbarLayout

// The panel of the colour picker, which follows the pointer below and to its right.
namespace ScreenshotColorPickHUDLayout {

// Its centre for a pointer at `pointer` (desktop points), kept inside the canvas.
Point center(double canvasWidth, double canvasHeight, Point pointer, const ScreenshotRect& screenFrame);

} // namespace ScreenshotColorPickHUDLayout

// The text field of a text annotation being typed, laid over the box the text will take.
namespace ScreenshotTextFieldLayout {

// The field's inner padding around the text.
inline constexpr double horizontalInset = 8;
inline constexpr double verticalInset = 5;

inline constexpr double minimumFontSize = 10;

// The text's size for a selection of `width` × `height`: a fraction of the short side,
// never below the minimum.
double fontSize(double width, double height, double fontSizeNormalized);
// The field for a text box (selection space, y down): the box grown by the inner padding,
// no taller than the selection, so the typed glyphs sit where the text will be drawn.
ScreenshotViewRect field(const ScreenshotViewRect& box, double selectionHeight);

} // namespace ScreenshotTextFieldLayout

// The text recognition popover beside the selection.
namespace ScreenshotOCRPopoverLayout {

// Kept between the popover and the selection, and free at the canvas's edges.
inline constexpr double gap = 12;
inline constexpr double margin = 12;

// Its size on a canvas: 390 × 350 at most, 280 × 260 at least, whatever the canvas.
Size size(double canvasWidth, double canvasHeight);
// Its centre: right of the selection, else left of it, else above, else below, else over
// it, always inside the margins where the canvas allows.
Point center(const ScreenshotViewRect& selection, Size panel, Size canvas);
// Its centre with the toolbar at `toolbar` kept clear: the place above when the panel
// there leaves the toolbar free; else beside the toolbar's end (on the side that place
// chose first), above the selection, below the toolbar or over the selection, the first
// that leaves both the toolbar and the selection free, then the first that leaves the
// toolbar free; else the place above.
Point center(const ScreenshotViewRect& selection, Size panel, Size canvas, const ScreenshotViewRect& toolbar);

} // namespace ScreenshotOCRPopoverLayout

// What the option chips print beside their sliders.
namespace ScreenshotOptionValueText {

// A stroke width stored as a fraction of the short side, on its 1...20 scale.
std::string strokeWidth(double normalized);
// A value rounded to a whole number, halves away from zero.
std::string rounded(double value);

} // namespace ScreenshotOptionValueText

} // namespace tavrilune
