#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QImage>
#include <QPainterPath>
#include <QRectF>

#include "core/capture/ScreenshotAnnotation.h"
#include "core/capture/ScreenshotSelectionGeometry.h"
#include "core/capture/ScreenshotStyle.h"

class QPainter;

// Turns a capture into its exported PNG: the selection cut from the frozen screen, its
// annotations painted at full pixel resolution, the corners rounded, the transparent
// padding and drop shadow added. Every call owns its images and paints with QPainter on
// premultiplied ARGB images only, so renders may run on any thread at once.
namespace tavrilune::ScreenshotRenderer {

// The selection's pixels of the frozen image of a screen (both in desktop points, y up),
// rounded outward to whole pixels and cut to the image: a copy of only those pixels.
// A null image when the selection is empty, off the image or under a pixel thin.
QImage crop(const QImage& source, const ScreenshotRect& screenFrame, const ScreenshotRect& selection);

// The rectangle with the exported image's rounded corners (`ScreenshotCornerGeometry`),
// the outline the overlay also draws the selection with.
QPainterPath roundedPath(const QRectF& rect, double radius);

// Whether any of the annotations is a mosaic, which needs a sample to be drawn.
bool hasMosaic(const std::vector<ScreenshotAnnotation>& annotations);

// One pixel per mosaic block of `blockSizePoints` over a selection of the given size:
// the area average of the block. A null image for sizes that are not positive.
QImage makeMosaicSample(const QImage& source, double widthPoints, double heightPoints, double blockSizePoints);

// The exported image of a cropped selection `selectionWidthPoints` wide, before its PNG
// encoding; a null image wherever compose gives nothing.
QImage composeImage(const QImage& cropped, double selectionWidthPoints,
                    const std::vector<ScreenshotAnnotation>& annotations, const ScreenshotStyle& style,
                    const std::optional<QImage>& mosaicSample);

// The exported PNG of a cropped selection `selectionWidthPoints` wide. Nothing when the
// image is empty, when a mosaic has no sample, or when a bitmap or the encoding fails.
std::optional<std::vector<std::uint8_t>> compose(const QImage& cropped, double selectionWidthPoints,
                                                 const std::vector<ScreenshotAnnotation>& annotations,
                                                 const ScreenshotStyle& style,
                                                 const std::optional<QImage>& mosaicSample);

// The mosaic annotations over `rect` (the selection as drawn, y down): each box shows
// the sample stretched over the whole rectangle without smoothing, so blocks are flat
// tiles that line up across boxes.
void drawMosaicAnnotations(QPainter& painter, const std::vector<ScreenshotAnnotation>& annotations,
                           const QImage& sample, const QRectF& rect);

// One annotation other than a mosaic over `rect`. A highlighted one (the editor's
// annotation under the pointer) strokes a point wider at 0.92 opacity; text never
// changes.
void drawAnnotation(QPainter& painter, const ScreenshotAnnotation& annotation, const QRectF& rect, double shortSide,
                    double pointsToPixels, bool highlighted);

// Every other annotation over `rect`, in list order. Normalised widths and fonts are
// fractions of `shortSide`; `pointsToPixels` converts the fonts' point floor.
void drawAnnotations(QPainter& painter, const std::vector<ScreenshotAnnotation>& annotations, const QRectF& rect,
                     double shortSide, double pointsToPixels);

} // namespace tavrilune::ScreenshotRenderer
