#include "app/capture/overlay/SelectionShadowPreview.h"

#include <QPainter>
#include <QQuickWindow>

#include "app/capture/overlay/OverlayAnnotationDrawing.h"
#include "app/panels/design/ChromePainter.h"
#include "core/capture/ScreenshotExportLayout.h"

namespace tavrilune {

namespace {

constexpr double kSelectionShadowOpacity = 0.42;

} // namespace

SelectionShadowPreview::SelectionShadowPreview(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

bool SelectionShadowPreview::store(qreal& field, qreal value) {
    if (field == value) {
        return false;
    }
    field = value;
    update();
    Q_EMIT changed();
    return true;
}

void SelectionShadowPreview::setPadding(qreal padding) { store(padding_, padding); }

void SelectionShadowPreview::setCornerRadius(qreal radius) { store(cornerRadius_, radius); }

void SelectionShadowPreview::setBlur(qreal blur) { store(blur_, blur); }

void SelectionShadowPreview::paint(QPainter* painter) {
    const QSizeF selection(width() - 2 * padding_, height() - 2 * padding_);
    if (selection.width() <= 0 || selection.height() <= 0) {
        return;
    }
    const QPainterPath shape =
        OverlayAnnotationDrawing::selectionClip(selection, cornerRadius_).translated(padding_, padding_);
    const double scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels = (QSizeF(width(), height()) * scale).toSize();
    const QImage mask = ChromePainter::blurredMask(
        shape.translated(0, ScreenshotExportLayout::shadowOffsetPerBlur * blur_), pixels, scale, blur_ / 2);
    QImage shadow(mask.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter tint(&shadow);
        tint.drawImage(0, 0, mask);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(shadow.rect(), QColor::fromRgbF(0, 0, 0, kSelectionShadowOpacity));
    }
    shadow.setDevicePixelRatio(scale);
    painter->drawImage(QPointF(0, 0), shadow);
    // Only what falls outside the selection shows; the selection itself stays clear.
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter->fillPath(shape, Qt::black);
}

} // namespace tavrilune
