#include "app/panels/design/SymbolImage.h"

#include <QPainter>
#include <QQuickWindow>

#include "app/panels/design/AppSymbols.h"

namespace tavrilune {

SymbolImage::SymbolImage(QQuickItem* parent) : QQuickPaintedItem(parent) { setImplicitSize(pointSize_, pointSize_); }

void SymbolImage::setName(const QString& name) {
    if (name_ == name) {
        return;
    }
    name_ = name;
    update();
    Q_EMIT changed();
}

void SymbolImage::setPointSize(qreal pointSize) {
    if (pointSize_ == pointSize) {
        return;
    }
    pointSize_ = pointSize;
    setImplicitSize(pointSize, pointSize);
    update();
    Q_EMIT changed();
}

void SymbolImage::setColor(const QColor& color) {
    if (color_ == color) {
        return;
    }
    color_ = color;
    update();
    Q_EMIT changed();
}

void SymbolImage::paint(QPainter* painter) {
    const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QImage glyph = AppSymbols::tinted(AppSymbols::image(name_.toStdString(), pointSize_, ratio), color_);
    const QSizeF size = glyph.deviceIndependentSize();
    const QPointF origin((width() - size.width()) / 2, (height() - size.height()) / 2);
    painter->drawImage(QRectF(origin, size), glyph);
}

} // namespace tavrilune
