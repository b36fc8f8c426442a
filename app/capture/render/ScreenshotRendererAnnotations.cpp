#include <algorithm>
#include <cmath>
#include <numbers>

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

#include "app/capture/render/ScreenshotRenderer.h"
#include "app/capture/render/ScreenshotTextLayout.h"
#include "core/capture/ScreenshotArrowGeometry.h"
#include "core/capture/ScreenshotPenGeometry.h"

namespace tavrilune::ScreenshotRenderer {
namespace {

using Kind = ScreenshotAnnotationKind;

// The same on screen and in the export: curves and waves are computed for y-down drawing.
constexpr bool kYAxisUp = false;
const QString kMonospacedFamily = QStringLiteral("Noto Sans Mono CJK SC");

// Maps normalised positions (x from the left, y down from the top) onto a rectangle.
struct UnitMapping {
    QRectF rect;

    QPointF operator()(double x, double y) const {
        return QPointF(rect.left() + x * rect.width(), rect.top() + y * rect.height());
    }
};

QColor colorOf(const ScreenshotAnnotation& annotation) {
    const auto rgb = annotation.color.rgb();
    return QColor::fromRgbF(static_cast<float>(rgb.red), static_cast<float>(rgb.green), static_cast<float>(rgb.blue));
}

QPen strokePen(const QColor& color, double width, Qt::PenCapStyle cap, Qt::PenJoinStyle join) {
    return QPen(color, width, Qt::SolidLine, cap, join);
}

// Qt counts dashes in pen widths; the pattern is 1.5 and 2.5 widths of the geometry
// (of at least 1 px), which a highlighted stroke draws a point wider.
void setDashed(QPen& pen, double geometryWidth) {
    const auto pattern = ScreenshotLineGeometry::dashPattern(geometryWidth);
    const double width = pen.widthF();
    pen.setDashPattern({pattern[0] / width, pattern[1] / width});
    pen.setDashOffset(0);
}

// The strokes of one annotation: its colour and drawn width, which may exceed the width
// its geometry is sized by.
struct Stroke {
    QColor color;
    double width = 1;
};

// Of Point or ScreenshotPoint values.
template <typename PointType>
QPolygonF polyline(const std::vector<PointType>& points) {
    QPolygonF polygon;
    polygon.reserve(static_cast<qsizetype>(points.size()));
    for (const PointType& point : points) {
        polygon.append(QPointF(point.x, point.y));
    }
    return polygon;
}

void drawLine(QPainter& painter, const ScreenshotAnnotation& annotation, QPointF start, QPointF end, double width,
              const Stroke& stroke) {
    QPen pen = strokePen(stroke.color, stroke.width, Qt::RoundCap, Qt::RoundJoin);
    painter.setBrush(Qt::NoBrush);
    if (annotation.lineStyle == ScreenshotLineStyle::wavy) {
        painter.setPen(pen);
        painter.drawPolyline(
            polyline(ScreenshotLineGeometry::wavePoints(start.x(), start.y(), end.x(), end.y(), width, kYAxisUp)));
        return;
    }
    if (annotation.lineStyle == ScreenshotLineStyle::dashed) {
        setDashed(pen, width);
    }
    painter.setPen(pen);
    painter.drawLine(start, end);
}

void drawPen(QPainter& painter, const ScreenshotAnnotation& annotation, const UnitMapping& map, double width,
             const Stroke& stroke) {
    if (annotation.points.empty()) {
        return;
    }
    std::vector<ScreenshotPoint> mapped;
    mapped.reserve(annotation.points.size());
    for (const ScreenshotPoint& point : annotation.points) {
        const QPointF p = map(point.x, point.y);
        mapped.push_back({p.x(), p.y()});
    }
    // A stroked path of zero length draws nothing reliably: a dot is a filled circle.
    if (mapped.size() == 1) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(stroke.color);
        painter.drawEllipse(QPointF(mapped[0].x, mapped[0].y), stroke.width / 2, stroke.width / 2);
        return;
    }
    QPen pen = strokePen(stroke.color, stroke.width, Qt::RoundCap, Qt::RoundJoin);
    std::vector<ScreenshotPoint> points;
    if (annotation.lineStyle == ScreenshotLineStyle::wavy) {
        points = ScreenshotPenGeometry::wavePoints(mapped, width, kYAxisUp);
    } else {
        points = ScreenshotPenGeometry::strokePoints(mapped, width);
        if (annotation.lineStyle == ScreenshotLineStyle::dashed) {
            setDashed(pen, width);
        }
    }
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(polyline(points));
}

void drawRectangle(QPainter& painter, const ScreenshotAnnotation& annotation, QPointF start, QPointF end,
                   double shortSide, const Stroke& stroke) {
    const QRectF box = QRectF(start, end).normalized();
    const double radius = annotation.rectangleCornerRadius(shortSide, box.width(), box.height());
    painter.setPen(strokePen(stroke.color, stroke.width, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    if (radius > 0) {
        painter.drawRoundedRect(box, radius, radius);
    } else {
        painter.drawRect(box);
    }
}

void drawArrow(QPainter& painter, const ScreenshotAnnotation& annotation, QPointF start, QPointF end, double shortSide,
               double width, const Stroke& stroke) {
    const double headLength = std::max(shortSide * 0.03, 3.5 * width);
    const double headAngle = std::numbers::pi / 7;
    const bool curved = annotation.curvature != 0;
    const Point control = ScreenshotCurvedArrowGeometry::controlPoint(start.x(), start.y(), end.x(), end.y(),
                                                                      annotation.curvature, kYAxisUp);
    // A curved arrow's head follows the curve's tangent at the end, which points from the
    // control point.
    const QPointF from = curved ? QPointF(control.x, control.y) : start;
    const auto arrow = ScreenshotArrowGeometry::layout(from.x(), from.y(), end.x(), end.y(), headLength, headAngle);
    if (!arrow) {
        return;
    }

    const QPointF shaftEnd(arrow->shaftEnd.x, arrow->shaftEnd.y);
    QPainterPath shaft(start);
    if (curved) {
        const QPointF c(control.x, control.y);
        shaft.cubicTo(start + 2.0 / 3.0 * (c - start), shaftEnd + 2.0 / 3.0 * (c - shaftEnd), shaftEnd);
    } else {
        shaft.lineTo(shaftEnd);
    }
    painter.setPen(strokePen(stroke.color, stroke.width, curved ? Qt::RoundCap : Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shaft);

    const QPointF head[] = {QPointF(arrow->tip.x, arrow->tip.y), QPointF(arrow->left.x, arrow->left.y),
                            QPointF(arrow->right.x, arrow->right.y)};
    painter.setPen(Qt::NoPen);
    painter.setBrush(stroke.color);
    painter.drawPolygon(head, 3);
}

void drawText(QPainter& painter, const ScreenshotAnnotation& annotation, QPointF start, QPointF end, double shortSide,
              double pointsToPixels, const QColor& color) {
    // The layout is in points and drawn under the pixel scale, so it wraps where the
    // editor measured it.
    const double scale = pointsToPixels > 0 ? pointsToPixels : 1;
    const double fontSize = std::max(shortSide * annotation.lineWidthNormalized / scale, 10.0);
    const double boxWidth = std::max(end.x() - start.x(), 1.0);
    const auto layout = ScreenshotTextLayout::layOut(QString::fromStdString(annotation.text), annotation.sequenceNumber,
                                                     fontSize, boxWidth / scale);
    painter.save();
    painter.setPen(color);
    painter.scale(scale, scale);
    layout->draw(&painter, QPointF(start.x() / scale, start.y() / scale));
    painter.restore();
}

void drawBadge(QPainter& painter, const ScreenshotAnnotation& annotation, QPointF start, double shortSide, double width,
               double topEdge, const QColor& color) {
    const auto badge =
        ScreenshotSequenceBadgeGeometry::layout(start.x(), start.y(), shortSide, width, topEdge, kYAxisUp);
    const QPointF centre(badge.centerX, badge.centerY);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(centre, badge.radius, badge.radius);

    QFont digits;
    digits.setFamilies({kMonospacedFamily});
    digits.setWeight(QFont::Bold);
    digits.setPointSizeF(badge.fontSize);
    digits.setHintingPreference(QFont::PreferNoHinting);
    const auto label = ScreenshotTextLayout::layOutLine(QString::number(*annotation.sequenceNumber), digits);
    const QSizeF size = ScreenshotTextLayout::size(*label);
    const bool dark = ScreenshotSequenceBadgeGeometry::usesDarkLabel(annotation.color);
    painter.setPen(dark ? Qt::black : Qt::white);
    label->draw(&painter, centre - QPointF(size.width() / 2, size.height() / 2));
}

} // namespace

void drawMosaicAnnotations(QPainter& painter, const std::vector<ScreenshotAnnotation>& annotations,
                           const QImage& sample, const QRectF& rect) {
    for (const ScreenshotAnnotation& annotation : annotations) {
        if (annotation.kind != Kind::mosaic) {
            continue;
        }
        const double minX = std::min(annotation.startX, annotation.endX);
        const double maxX = std::max(annotation.startX, annotation.endX);
        const double minY = std::min(annotation.startY, annotation.endY);
        const double maxY = std::max(annotation.startY, annotation.endY);
        const QRectF box(rect.left() + minX * rect.width(), rect.top() + minY * rect.height(),
                         (maxX - minX) * rect.width(), (maxY - minY) * rect.height());
        if (!(box.width() > 0) || !(box.height() > 0)) {
            continue;
        }
        painter.save();
        painter.setClipRect(box, Qt::IntersectClip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(rect, sample);
        painter.restore();
    }
}

void drawAnnotation(QPainter& painter, const ScreenshotAnnotation& annotation, const QRectF& rect, double shortSide,
                    double pointsToPixels, bool highlighted) {
    if (annotation.kind == Kind::mosaic) {
        return;
    }
    const UnitMapping map{rect};
    const QPointF start = map(annotation.startX, annotation.startY);
    const QPointF end = map(annotation.endX, annotation.endY);
    const QColor color = colorOf(annotation);
    const double width = std::max(shortSide * annotation.lineWidthNormalized, 1.0);
    // Highlighting thickens the strokes without moving anything they outline.
    Stroke stroke{color, width};
    if (highlighted) {
        stroke.color.setAlphaF(0.92F);
        stroke.width = width + 1;
    }

    painter.save();
    switch (annotation.kind) {
    case Kind::line: drawLine(painter, annotation, start, end, width, stroke); break;
    case Kind::pen: drawPen(painter, annotation, map, width, stroke); break;
    case Kind::rectangle: drawRectangle(painter, annotation, start, end, shortSide, stroke); break;
    case Kind::arrow: drawArrow(painter, annotation, start, end, shortSide, width, stroke); break;
    case Kind::text: drawText(painter, annotation, start, end, shortSide, pointsToPixels, color); break;
    case Kind::mosaic: break;
    }
    if (drawsSequenceBadge(annotation.kind) && annotation.sequenceNumber) {
        drawBadge(painter, annotation, start, shortSide, width, rect.top(), stroke.color);
    }
    painter.restore();
}

void drawAnnotations(QPainter& painter, const std::vector<ScreenshotAnnotation>& annotations, const QRectF& rect,
                     double shortSide, double pointsToPixels) {
    for (const ScreenshotAnnotation& annotation : annotations) {
        drawAnnotation(painter, annotation, rect, shortSide, pointsToPixels, false);
    }
}

} // namespace tavrilune::ScreenshotRenderer
