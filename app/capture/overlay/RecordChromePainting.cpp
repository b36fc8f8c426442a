#include "app/capture/overlay/RecordChromePainting.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QPainter>
#include <QPainterPath>

#include "app/panels/design/PanelDesign.h"

namespace tavrilune {

namespace {

constexpr qreal kRingSide = 16;
constexpr qreal kRingLine = 2.5;
constexpr qreal kRingDot = 5;
constexpr int kNumberPixels = 72;
constexpr qreal kChromeShadowOpacity = 0.55;
constexpr int kShadowBlur = 8;
constexpr int kShadowDrop = 2;
// Pixels of the countdown fainter than this are left out of its window's shape.
constexpr int kShapeAlpha = 24;
constexpr qreal kFrameLine = 2.5;
constexpr qreal kFrameCorner = 3;

// Three box passes over the alpha channel come close to a Gaussian of the blur radius.
void blurAlpha(QImage& image, int radius) {
    const int width = image.width();
    const int height = image.height();
    std::vector<int> alpha(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            alpha[static_cast<std::size_t>(y * width + x)] = qAlpha(row[x]);
        }
    }
    const int box = std::max(1, radius / 3);
    std::vector<int> scratch(alpha.size());
    const auto pass = [&](bool horizontal) {
        const int lines = horizontal ? height : width;
        const int length = horizontal ? width : height;
        for (int line = 0; line < lines; ++line) {
            for (int at = 0; at < length; ++at) {
                int sum = 0;
                for (int offset = -box; offset <= box; ++offset) {
                    const int along = std::clamp(at + offset, 0, length - 1);
                    sum += horizontal ? alpha[static_cast<std::size_t>(line * width + along)]
                                      : alpha[static_cast<std::size_t>(along * width + line)];
                }
                const std::size_t index = horizontal ? static_cast<std::size_t>(line * width + at)
                                                     : static_cast<std::size_t>(at * width + line);
                scratch[index] = sum / (2 * box + 1);
            }
        }
        alpha.swap(scratch);
    };
    for (int round = 0; round < 3; ++round) {
        pass(true);
        pass(false);
    }
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            row[x] = qRgba(0, 0, 0, alpha[static_cast<std::size_t>(y * width + x)]);
        }
    }
}

QFont numberFont() {
    DesignFont face;
    face.size = kNumberPixels;
    face.weight = DesignFontWeight::bold;
    QFont font = PanelDesign::font(face);
    font.setPixelSize(kNumberPixels);
    return font;
}

QPainterPath roundedPath(QRectF rect, qreal corner) {
    QPainterPath path;
    path.addRoundedRect(rect, corner, corner);
    return path;
}

} // namespace

RecordProgressRing::RecordProgressRing(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setImplicitSize(kRingSide, kRingSide);
    setAntialiasing(true);
}

void RecordProgressRing::setProgress(qreal progress) {
    if (progress_ != progress) {
        progress_ = progress;
        Q_EMIT changed();
        update();
    }
}

void RecordProgressRing::setTint(const QColor& tint) {
    if (tint_ != tint) {
        tint_ = tint;
        Q_EMIT changed();
        update();
    }
}

void RecordProgressRing::paint(QPainter* painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2, height() / 2);
    const qreal radius = (std::min(width(), height()) - kRingLine) / 2;
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.22f), kRingLine));
    painter->drawEllipse(circle);
    const qreal share = std::clamp(progress_, 0.0, 1.0);
    if (share > 0) {
        QPen arc(tint_, kRingLine);
        arc.setCapStyle(Qt::RoundCap);
        painter->setPen(arc);
        // Qt's angles run counter-clockwise from three o'clock, in sixteenths of a degree.
        painter->drawArc(circle, 90 * 16, -static_cast<int>(std::lround(share * 360 * 16)));
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(tint_);
    painter->drawEllipse(centre, kRingDot / 2, kRingDot / 2);
}

RecordCountdownView::RecordCountdownView(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void RecordCountdownView::setValue(int value) {
    if (value_ != value) {
        value_ = value;
        Q_EMIT changed();
        update();
    }
}

void RecordCountdownView::paint(QPainter* painter) {
    const int side = static_cast<int>(std::min(width(), height()));
    if (side <= 0) {
        return;
    }
    painter->drawImage(QPointF((width() - side) / 2, (height() - side) / 2), picture(value_, side));
}

QImage RecordCountdownView::picture(int value, int side) {
    const QString text = QString::number(value);
    QImage shadow(side, side, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter painter(&shadow);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(numberFont());
        painter.setPen(QColor::fromRgbF(0, 0, 0, kChromeShadowOpacity));
        painter.drawText(QRectF(0, kShadowDrop, side, side), Qt::AlignCenter, text);
    }
    shadow = shadow.convertToFormat(QImage::Format_ARGB32);
    blurAlpha(shadow, kShadowBlur);
    QImage image = shadow.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(numberFont());
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, text);
    return image;
}

QRegion RecordCountdownView::shape(const QImage& picture) {
    const QImage straight = picture.convertToFormat(QImage::Format_ARGB32);
    QRegion region;
    for (int y = 0; y < straight.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
        for (int x = 0; x < straight.width();) {
            if (qAlpha(row[x]) < kShapeAlpha) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < straight.width() && qAlpha(row[x]) >= kShapeAlpha) {
                ++x;
            }
            region += QRect(start, y, x - start, 1);
        }
    }
    return region;
}

namespace RecordRegionFrameDrawing {

void paint(QPainter& painter, QSizeF size, const QColor& accent) {
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(accent, kFrameLine);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A stroke inside the outline: half the line in from every edge.
    const qreal inset = kFrameLine / 2;
    painter.drawRoundedRect(QRectF(QPointF(), size).adjusted(inset, inset, -inset, -inset), kFrameCorner - inset,
                            kFrameCorner - inset);
}

QRegion shape(QSize size) {
    const QRectF outer{QPointF(), QSizeF(size)};
    // Whole pixels the stroke touches, so that its anti-aliased inner edge is not cut.
    const int inner = static_cast<int>(std::ceil(kFrameLine));
    return QRegion(roundedPath(outer, kFrameCorner).toFillPolygon().toPolygon())
        .subtracted(QRegion(QRect(QPoint(), size).adjusted(inner, inner, -inner, -inner)));
}

} // namespace RecordRegionFrameDrawing

} // namespace tavrilune
