#include "app/capture/overlay/MosaicLayerItem.h"

#include <QPainter>

#include "app/capture/overlay/OverlayAnnotationDrawing.h"
#include "app/capture/session/ScreenshotCaptureController.h"
#include "core/capture/ScreenshotOverlayGeometry.h"

namespace tavrilune {

MosaicLayerItem::MosaicLayerItem(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

QObject* MosaicLayerItem::controller() const { return controller_.get(); }

void MosaicLayerItem::setController(QObject* controller) {
    using Controller = ScreenshotCaptureController;
    if (controller_.set(controller, this, &MosaicLayerItem::refresh,
                        {&Controller::annotationsChanged, &Controller::draftAnnotationChanged,
                         &Controller::mosaicPreviewImageChanged, &Controller::styleChanged})) {
        refresh();
        Q_EMIT controllerChanged();
    }
}

void MosaicLayerItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // The pixels under the boxes change as the selection moves over the screen.
    if (!boxes_.empty() && newGeometry != oldGeometry) {
        update();
    }
}

void MosaicLayerItem::refresh() {
    std::vector<QRectF> boxes;
    QImage preview;
    double cornerRadius = 0;
    if (const ScreenshotCaptureController* bound = controller_.get()) {
        const ScreenshotCaptureController& controller = *bound;
        const auto collect = [&](const ScreenshotAnnotation& annotation) {
            if (annotation.kind == ScreenshotAnnotationKind::mosaic) {
                boxes.push_back(OverlayAnnotationDrawing::mosaicBox(annotation, QSizeF(1, 1)));
            }
        };
        for (const ScreenshotAnnotation& annotation : controller.annotations()) {
            collect(annotation);
        }
        if (controller.draftAnnotation()) {
            collect(*controller.draftAnnotation());
        }
        preview = controller.mosaicPreviewImage().value_or(QImage());
        cornerRadius = controller.currentSessionStyle().cornerRadius;
    }
    if (preview.isNull()) {
        boxes.clear();
    }
    if (boxes == boxes_ && preview.cacheKey() == preview_.cacheKey() && cornerRadius == styleCornerRadius_) {
        return;
    }
    const bool hadContent = hasContent();
    boxes_ = std::move(boxes);
    preview_ = std::move(preview);
    styleCornerRadius_ = cornerRadius;
    update();
    if (hadContent != hasContent()) {
        Q_EMIT hasContentChanged();
    }
}

void MosaicLayerItem::paint(QPainter* painter) {
    const QQuickItem* canvas = parentItem();
    if (boxes_.empty() || canvas == nullptr) {
        return;
    }
    const QSizeF size(width(), height());
    const double radius = ScreenshotOverlayGeometry::cornerRadius(size.width(), size.height(), styleCornerRadius_);
    const QPainterPath outline = OverlayAnnotationDrawing::selectionClip(size, radius);
    const QRectF screen(-x(), -y(), canvas->width(), canvas->height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (const QRectF& fraction : boxes_) {
        const QRectF box(fraction.x() * size.width(), fraction.y() * size.height(), fraction.width() * size.width(),
                         fraction.height() * size.height());
        painter->save();
        painter->setClipPath(outline);
        painter->setClipRect(box, Qt::IntersectClip);
        painter->drawImage(screen, preview_);
        painter->restore();
    }
}

} // namespace tavrilune
