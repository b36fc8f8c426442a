#include "app/capture/overlay/ScreenshotColorWheelDisc.h"

#include <cmath>

#include <QConicalGradient>
#include <QPainter>
#include <QRadialGradient>

namespace tavrilune {

ScreenshotColorWheelDisc::ScreenshotColorWheelDisc(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void ScreenshotColorWheelDisc::setShowsSaturation(bool shows) {
    if (showsSaturation_ != shows) {
        showsSaturation_ = shows;
        update();
        Q_EMIT changed();
    }
}

void ScreenshotColorWheelDisc::setBrightness(qreal brightness) {
    if (brightness_ != brightness) {
        brightness_ = brightness;
        update();
        Q_EMIT changed();
    }
}

bool ScreenshotColorWheelDisc::contains(const QPointF& point) const {
    const double radius = std::min(width(), height()) / 2;
    return std::hypot(point.x() - width() / 2, point.y() - height() / 2) <= radius;
}

void ScreenshotColorWheelDisc::paint(QPainter* painter) {
    const double side = std::min(width(), height());
    const QRectF circle((width() - side) / 2, (height() - side) / 2, side, side);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    // Qt's conical gradient turns counter-clockwise on screen while the wheel's hue turns
    // clockwise with y down: the stops run backwards, or painted and picked hues differ.
    QConicalGradient hues(circle.center(), 0);
    for (int step = 0; step <= 6; ++step) {
        hues.setColorAt(1.0 - step / 6.0, QColor::fromHsvF(float(step % 6) / 6, 1, 1));
    }
    painter->setBrush(hues);
    painter->drawEllipse(circle);
    if (!showsSaturation_) {
        return;
    }
    QRadialGradient whites(circle.center(), side / 2);
    whites.setColorAt(0, Qt::white);
    whites.setColorAt(1, QColor(255, 255, 255, 0));
    painter->setBrush(whites);
    painter->drawEllipse(circle);
    painter->setBrush(QColor::fromRgbF(0, 0, 0, float(1 - std::clamp(brightness_, 0.0, 1.0))));
    painter->drawEllipse(circle);
}

} // namespace tavrilune
