#include "app/capture/overlay/OverlayAnnotationDrawing.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPen>

#include "app/capture/render/ScreenshotRenderer.h"

namespace tavrilune::OverlayAnnotationDrawing {

QPainterPath selectionClip(QSizeF selectionSize, double cornerRadius) {
    return ScreenshotRenderer::roundedPath(QRectF(QPointF(0, 0), selectionSize), cornerRadius);
}

QRectF mosaicBox(const ScreenshotAnnotation& annotation, QSizeF selectionSize) {
    const double w = selectionSize.width();
    const double h = selectionSize.height();
    return QRectF(std::min(annotation.startX, annotation.endX) * w, std::min(annotation.startY, annotation.endY) * h,
                  std::abs(annotation.endX - annotation.startX) * w, std::abs(annotation.endY - annotation.startY) * h);
}

void draw(QPainter& painter, const ScreenshotAnnotation& annotation, QSizeF selectionSize, bool highlighted,
          const QColor& accent) {
    const double w = selectionSize.width();
    const double h = selectionSize.height();
    if (annotation.kind == ScreenshotAnnotationKind::mosaic) {
        if (highlighted) {
            painter.save();
            painter.setPen(QPen(accent, 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(mosaicBox(annotation, selectionSize));
            painter.restore();
        }
        return;
    }
    const QRectF rect(QPointF(0, 0), selectionSize);
    if (annotation.kind != ScreenshotAnnotationKind::text) {
        ScreenshotRenderer::drawAnnotation(painter, annotation, rect, std::min(w, h), 1, highlighted);
        return;
    }
    // The text is wrapped and cut to the box it was committed with, never one measured
    // again, so it breaks where the export breaks it.
    const QPointF start(annotation.startX * w, annotation.startY * h);
    const QRectF box(
        start, QSizeF(std::max(annotation.endX * w - start.x(), 1.0), std::max(annotation.endY * h - start.y(), 1.0)));
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    ScreenshotRenderer::drawAnnotation(painter, annotation, rect, std::min(w, h), 1, false);
    painter.restore();
}

} // namespace tavrilune::OverlayAnnotationDrawing
