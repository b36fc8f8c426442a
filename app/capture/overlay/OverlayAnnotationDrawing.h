#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

#include "core/capture/ScreenshotAnnotation.h"

class QPainter;

// How the capture overlay draws annotations while they are edited: in the selection's
// own space (origin at its top-left corner, points, y down), exactly as the export
// draws them, with the editor's highlight for the one under the pointer.
namespace tavrilune::OverlayAnnotationDrawing {

// The selection's outline with its output corners: what every annotation layer and the
// mosaic are cut to.
QPainterPath selectionClip(QSizeF selectionSize, double cornerRadius);

// The box a mosaic annotation covers on a selection of that size.
QRectF mosaicBox(const ScreenshotAnnotation& annotation, QSizeF selectionSize);

// One annotation on a selection of that size. A highlighted mosaic is outlined in
// `accent`; any other mosaic draws nothing here, since the mosaic layer shows it. Text
// stays inside the box its start and end span.
void draw(QPainter& painter, const ScreenshotAnnotation& annotation, QSizeF selectionSize, bool highlighted,
          const QColor& accent);

} // namespace tavrilune::OverlayAnnotationDrawing
