#include "app/panels/collage/CollagePreviewItems.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "app/panels/collage/CollageQmlValues.h"
#include "app/panels/collage/CollageRenderer.h"
#include "core/collage/CollageTemplate.h"

namespace tavrilune {

namespace {

// The preview's square stands for a canvas this many points wide.
constexpr double kPreviewCanvasWidth = 160;
constexpr double kGlyphInset = 0.75;
constexpr double kGlyphCorner = 1.5;
// The desktop's neutral grey.
const QColor kSystemGray(142, 142, 147);

QPainterPath roundedRect(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

template <typename T>
bool store(QQuickPaintedItem& item, T& field, const T& value) {
    if (field == value) {
        return false;
    }
    field = value;
    item.update();
    return true;
}

} // namespace

// MARK: CollagePresetPreview

CollagePresetPreview::CollagePresetPreview(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void CollagePresetPreview::setStyle(const QVariantMap& style) {
    if (store(*this, style_, style)) {
        Q_EMIT changed();
    }
}

void CollagePresetPreview::setAccentColor(const QColor& color) {
    if (store(*this, accentColor_, color)) {
        Q_EMIT changed();
    }
}

void CollagePresetPreview::setOutlineColor(const QColor& color) {
    if (store(*this, outlineColor_, color)) {
        Q_EMIT changed();
    }
}

void CollagePresetPreview::paint(QPainter* painter) {
    const CollageStyle style = CollageQmlValues::style(style_);
    const double side = std::min(width(), height());
    if (side <= 0) {
        return;
    }
    const double u = side / kPreviewCanvasWidth;
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF square((width() - side) / 2, 0, side, side);
    const QPainterPath canvas = roundedRect(square, u * style.canvasCornerRadius);
    if (style.backgroundColor.a > 0.02) {
        painter->fillPath(canvas, CollageRenderer::color(style.backgroundColor));
    } else {
        painter->strokePath(canvas, QPen(outlineColor_, 0.5));
    }

    const double padding = u * style.outerPadding;
    const QRectF inner = square.adjusted(padding, padding, -padding, -padding);
    const double gap = u * style.slotSpacing;
    const double cellWidth = (inner.width() - gap) / 2;
    const double cellHeight = (inner.height() - gap) / 2;
    if (cellWidth <= 0 || cellHeight <= 0) {
        return;
    }
    const bool bordered = style.borderWidth > 0.25;
    const QPen border(CollageRenderer::color(style.borderColor), std::max(0.75, u * style.borderWidth));
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            const QRectF cell(inner.left() + column * (cellWidth + gap), inner.top() + row * (cellHeight + gap),
                              cellWidth, cellHeight);
            const QPainterPath path = roundedRect(cell, u * style.slotCornerRadius);
            QColor fill = accentColor_;
            fill.setAlphaF(static_cast<float>(accentColor_.alphaF() * (0.55 + 0.12 * (row + column))));
            painter->fillPath(path, fill);
            if (bordered) {
                painter->strokePath(path, border);
            }
        }
    }
}

// MARK: TemplateGlyphView

TemplateGlyphView::TemplateGlyphView(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void TemplateGlyphView::setTemplateID(const QString& id) {
    if (store(*this, templateID_, id)) {
        Q_EMIT changed();
    }
}

void TemplateGlyphView::setFillColor(const QColor& color) {
    if (store(*this, fillColor_, color)) {
        Q_EMIT changed();
    }
}

std::vector<QRectF> TemplateGlyphView::cells() const {
    std::vector<QRectF> cells;
    const auto collageTemplate = CollageTemplateCatalog::templateWithID(templateID_.toStdString());
    if (!collageTemplate) {
        return cells;
    }
    const double w = width();
    const double h = height();
    for (const CollageSlot& slot : collageTemplate->slots) {
        cells.emplace_back(slot.x * w + kGlyphInset, slot.y * h + kGlyphInset,
                           std::max(1.0, slot.width * w - 2 * kGlyphInset),
                           std::max(1.0, slot.height * h - 2 * kGlyphInset));
    }
    return cells;
}

void TemplateGlyphView::paint(QPainter* painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    for (const QRectF& cell : cells()) {
        painter->fillPath(roundedRect(cell, kGlyphCorner), fillColor_);
    }
}

// MARK: CheckerboardBackground

CheckerboardBackground::CheckerboardBackground(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void CheckerboardBackground::setCell(qreal cell) {
    if (store(*this, cell_, cell)) {
        Q_EMIT changed();
    }
}

void CheckerboardBackground::setRound(bool round) {
    if (store(*this, round_, round)) {
        Q_EMIT changed();
    }
}

void CheckerboardBackground::paint(QPainter* painter) {
    if (cell_ <= 0 || width() <= 0 || height() <= 0) {
        return;
    }
    if (round_) {
        QPainterPath circle;
        circle.addEllipse(QRectF(0, 0, width(), height()));
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setClipPath(circle);
    }
    paintSquares(*painter, size(), cell_);
}

void CheckerboardBackground::paintSquares(QPainter& painter, const QSizeF& size, qreal cell) {
    QColor dark = kSystemGray;
    dark.setAlphaF(0.18f);
    QColor light = kSystemGray;
    light.setAlphaF(0.08f);
    const int columns = static_cast<int>(std::ceil(size.width() / cell));
    const int rows = static_cast<int>(std::ceil(size.height() / cell));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            painter.fillRect(QRectF(column * cell, row * cell, cell, cell), (row + column) % 2 == 0 ? dark : light);
        }
    }
}

// MARK: CollageCanvasBackground

CollageCanvasBackground::CollageCanvasBackground(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void CollageCanvasBackground::setBackgroundColor(const QColor& color) {
    if (store(*this, backgroundColor_, color)) {
        Q_EMIT changed();
    }
}

void CollageCanvasBackground::setBackgroundAlpha(double alpha) {
    if (store(*this, backgroundAlpha_, alpha)) {
        Q_EMIT changed();
    }
}

void CollageCanvasBackground::setImage(const QImage& image) {
    if (image.cacheKey() != image_.cacheKey()) {
        image_ = image;
        update();
        Q_EMIT changed();
    }
}

void CollageCanvasBackground::setCornerRadius(double radius) {
    if (store(*this, cornerRadius_, radius)) {
        Q_EMIT changed();
    }
}

void CollageCanvasBackground::paint(QPainter* painter) {
    const QRectF canvas(0, 0, width(), height());
    if (canvas.isEmpty()) {
        return;
    }
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath corners;
    corners.addRoundedRect(canvas, cornerRadius_, cornerRadius_);
    painter->setClipPath(corners);
    if (showsCheckerboard()) {
        CheckerboardBackground::paintSquares(*painter, canvas.size(), checkerboardCell);
    }
    painter->fillRect(canvas, backgroundColor_);
    if (!image_.isNull()) {
        CollageRenderer::drawPlaced(*painter, image_, canvas, CollageImagePlacement::identity());
    }
}

} // namespace tavrilune
