#pragma once

#include <optional>
#include <vector>

#include "core/capture/ScreenshotSelectionGeometry.h"

// Where the small windows that stand in for the capture overlay go while a recording or a
// scrolling capture reads the live screen around a selection, in desktop points (origin at
// the bottom left of the primary screen, y up). Screen reads show every mapped window, so
// a window kept off the selection is one the capture never shows.
namespace tavrilune::ScreenshotChromeLayout {

// The ring around a region lies this far outside it; a window nearer would be captured.
inline constexpr double clearance = 3;
// The record settings panel and the moved HUD keep this far from the selection and from
// the screen's edges.
inline constexpr double besideMargin = 12;
// A HUD's usual place is centred this far below the top of the visible frame.
inline constexpr double hudTopInset = 24;
inline constexpr double previewWidth = 148;
inline constexpr double previewHeight = 280;
inline constexpr double previewGap = 12;
inline constexpr double previewInset = 8;

// Whether a window at `frame` meets the selection grown by `clearance` on every side.
bool meetsSelection(const ScreenshotRect& frame, const ScreenshotRect& selection);

// A panel of `width` × `height` beside the selection inside `bounds`: above it, else
// below, else right or left of it, kept `besideMargin` inside; a panel larger than the
// bounds keeps its right and top edges inside.
ScreenshotRect besideSelection(const ScreenshotRect& selection, double width, double height,
                               const ScreenshotRect& bounds);

// The same kept off `toolbar` (the capture's toolbar, hanging under the selection): where
// that place covers the toolbar, beside the toolbar's end (the right, then the left),
// right or left of the selection, or below the toolbar, level with the selection where
// it can be, the first that leaves the toolbar and the selection free, then the first
// that leaves the toolbar free; else that place. An empty toolbar changes nothing.
ScreenshotRect besideSelection(const ScreenshotRect& selection, double width, double height,
                               const ScreenshotRect& bounds, const ScreenshotRect& toolbar);

// Centred, `hudTopInset` below the top of a visible frame.
ScreenshotRect topCentre(const ScreenshotRect& visibleFrame, double width, double height);

// The first place of a HUD that stays clear of the selection: the top centre of `bounds`
// (the visible frame of the selection's screen), beside the selection inside `bounds`,
// then the top centre of each of `visibleFrames` in turn; none when the selection leaves
// no screen free.
std::optional<ScreenshotRect> hudFrame(const ScreenshotRect& selection, double width, double height,
                                       const ScreenshotRect& bounds, const std::vector<ScreenshotRect>& visibleFrames);

// The stitch preview beside the selection inside `bounds`: `previewGap` to its right, to
// its left when the right has no room, vertically centred on it, kept `previewInset`
// inside (the upper limits win).
ScreenshotRect scrollPreviewFrame(const ScreenshotRect& selection, const ScreenshotRect& bounds);

// The first place of the preview that stays clear of the selection: its usual place in
// `bounds`, the other side, centred above, centred below (each kept `previewInset`
// inside), then its usual place in each of `visibleFrames`; none when there is none.
std::optional<ScreenshotRect> scrollPreviewPlacement(const ScreenshotRect& selection, const ScreenshotRect& bounds,
                                                     const std::vector<ScreenshotRect>& visibleFrames);

} // namespace tavrilune::ScreenshotChromeLayout
