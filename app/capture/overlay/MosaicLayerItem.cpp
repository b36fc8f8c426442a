#include "app/capture/overlay/MosaicLayerItem.h"

#include <QPainter>

#include "app/capture/overlay/OverlayAnnotationDrawing.h"
#include "core/capture/ScreenshotOverlayGeometry.h"

namespace tavrilune {

MosaicPatchItem::MosaicPatchItem(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void MosaicPatchItem::setContent(const QImage& preview, const QRectF& screen, const QPainterPath& outline) {
    if (preview.cacheKey() == preview_.cacheKey() && screen == screen_ && outline == outline_) {
        return;
    }
    preview_ = preview;
    screen_ = screen;
    outline_ = outline;
    update();
}

void MosaicPatchItem::paint(QPainter* painter) {
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->setClipPath(outline_);
    painter->drawImage(screen_, preview_);
}

MosaicLayerItem::MosaicLayerItem(QQuickItem* parent) : QQuickItem(parent) {}

QObject* MosaicLayerItem::controller() const { return controller_.get(); }

void MosaicLayerItem::setController(QObject* controller) {
    using Document = ScreenshotAnnotationDocument;
    if (controller_.set(controller, this, &MosaicLayerItem::refresh, {},
                        {&Document::annotationsChanged, &Document::draftAnnotationChanged,
                         &Document::mosaicPreviewImageChanged, &Document::styleChanged})) {
        refresh();
        Q_EMIT controllerChanged();
    }
}

void MosaicLayerItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The pixels under the boxes change as the selection moves over the screen.
    if (newGeometry != oldGeometry) {
        layOut();
    }
}

void MosaicLayerItem::refresh() {
    std::vector<QRectF> boxes;
    QImage preview;
    double cornerRadius = 0;
    if (const ScreenshotCaptureController* bound = controller_.get()) {
        const ScreenshotAnnotationDocument& document = *bound->document();
        const auto collect = [&](const ScreenshotAnnotation& annotation) {
            if (annotation.kind == ScreenshotAnnotationKind::mosaic) {
                boxes.push_back(OverlayAnnotationDrawing::mosaicBox(annotation, QSizeF(1, 1)));
            }
        };
        for (const ScreenshotAnnotation& annotation : document.annotations()) {
            collect(annotation);
        }
        if (document.draftAnnotation()) {
            collect(*document.draftAnnotation());
        }
        preview = document.mosaicPreviewImage().value_or(QImage());
        cornerRadius = document.style().cornerRadius;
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
    layOut();
    if (hadContent != hasContent()) {
        Q_EMIT hasContentChanged();
    }
}

void MosaicLayerItem::layOut() {
    while (patches_.size() < boxes_.size()) {
        patches_.push_back(new MosaicPatchItem(this)); // owned as a child item
    }
    while (patches_.size() > boxes_.size()) {
        delete patches_.back();
        patches_.pop_back();
    }
    const QQuickItem* canvas = parentItem();
    const QSizeF size(width(), height());
    const double radius = ScreenshotOverlayGeometry::cornerRadius(size.width(), size.height(), styleCornerRadius_);
    const QPainterPath outline = OverlayAnnotationDrawing::selectionClip(size, radius);
    const QRectF screen(-x(), -y(), canvas ? canvas->width() : size.width(), canvas ? canvas->height() : size.height());
    for (std::size_t index = 0; index < boxes_.size(); ++index) {
        const QRectF& fraction = boxes_[index];
        const QRectF box = QRectF(fraction.x() * size.width(), fraction.y() * size.height(),
                                  fraction.width() * size.width(), fraction.height() * size.height())
                               .intersected(QRectF(QPointF(0, 0), size));
        MosaicPatchItem& patch = *patches_[index];
        patch.setPosition(box.topLeft());
        patch.setSize(box.size());
        patch.setContent(preview_, screen.translated(-box.topLeft()), outline.translated(-box.topLeft()));
    }
}

} // namespace tavrilune
