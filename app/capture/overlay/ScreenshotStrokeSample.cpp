#include "app/capture/overlay/ScreenshotStrokeSample.h"

#include <numbers>

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

#include "core/capture/ScreenshotArrowGeometry.h"
#include "core/capture/ScreenshotPenGeometry.h"

namespace tavrilune {

namespace {

constexpr double kStrokeWidth = 1.5;
constexpr bool kYAxisUp = false;

bool isCurvedArrow(const QString& kind) { return kind == QLatin1String("curvedArrow"); }

} // namespace

ScreenshotStrokeSample::ScreenshotStrokeSample(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setImplicitSize(18, 10);
}

void ScreenshotStrokeSample::setKind(const QString& kind) {
    if (kind_ == kind) {
        return;
    }
    kind_ = kind;
    setImplicitSize(isCurvedArrow(kind) ? 16 : 18, 10);
    update();
    Q_EMIT changed();
}

void ScreenshotStrokeSample::setColor(const QColor& color) {
    if (color_ == color) {
        return;
    }
    color_ = color;
    update();
    Q_EMIT changed();
}

void ScreenshotStrokeSample::paint(QPainter* painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    if (isCurvedArrow(kind_)) {
        paintCurvedArrow(*painter);
    } else {
        paintLine(*painter);
    }
}

void ScreenshotStrokeSample::paintLine(QPainter& painter) {
    const double middle = height() / 2;
    const QPointF start(3, middle);
    const QPointF end(width() - 3, middle);
    QPen pen(color_, kStrokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (kind_ == QLatin1String("dashed")) {
        // A fixed 2-on, 3-off pattern, whatever the width; Qt counts it in pen widths.
        pen.setDashPattern({2 / kStrokeWidth, 3 / kStrokeWidth});
    }
    painter.setPen(pen);
    if (kind_ != QLatin1String("wavy")) {
        painter.drawLine(start, end);
        return;
    }
    QPolygonF wave;
    for (const Point& point : ScreenshotLineGeometry::wavePoints(start.x(), start.y(), end.x(), end.y(), 1, kYAxisUp)) {
        wave.append(QPointF(point.x, point.y));
    }
    painter.drawPolyline(wave);
}

void ScreenshotStrokeSample::paintCurvedArrow(QPainter& painter) {
    const QPointF start(1.5, height() - 1.5);
    const QPointF end(width() - 1, height() - 1.5);
    const Point control =
        ScreenshotCurvedArrowGeometry::controlPoint(start.x(), start.y(), end.x(), end.y(), 0.6, kYAxisUp);
    const auto head =
        ScreenshotArrowGeometry::layout(control.x, control.y, end.x(), end.y(), 4.5, std::numbers::pi / 7);
    if (!head) {
        return;
    }
    QPainterPath shaft(start);
    shaft.quadTo(QPointF(control.x, control.y), QPointF(head->shaftEnd.x, head->shaftEnd.y));
    painter.setPen(QPen(color_, kStrokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shaft);
    const QPointF triangle[] = {QPointF(head->tip.x, head->tip.y), QPointF(head->left.x, head->left.y),
                                QPointF(head->right.x, head->right.y)};
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_);
    painter.drawPolygon(triangle, 3);
}

} // namespace tavrilune
