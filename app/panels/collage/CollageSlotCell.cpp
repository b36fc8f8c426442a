#include "app/panels/collage/CollageSlotCell.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>

#include "app/panels/collage/CollageRenderer.h"

namespace tavrilune {

namespace {

// One wheel report zooms by this factor.
constexpr double kWheelStep = 1.08;
constexpr double kSelectedStroke = 2.5;
constexpr double kHoverStroke = 1.5;
constexpr double kRestingStroke = 1;
constexpr double kDropHighlightOpacity = 0.16;

QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

} // namespace

CollageSlotCell::CollageSlotCell(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

template <typename T>
void CollageSlotCell::store(T& field, const T& value) {
    if (field == value) {
        return;
    }
    field = value;
    update();
    Q_EMIT changed();
}

void CollageSlotCell::setImage(const QImage& image) {
    if (image.cacheKey() == image_.cacheKey()) {
        return;
    }
    image_ = image;
    update();
    Q_EMIT changed();
}

void CollageSlotCell::setZoom(double zoom) { store(zoom_, zoom); }
void CollageSlotCell::setOffsetX(double offset) { store(offsetX_, offset); }
void CollageSlotCell::setOffsetY(double offset) { store(offsetY_, offset); }
void CollageSlotCell::setCornerRadius(double radius) { store(cornerRadius_, radius); }
void CollageSlotCell::setBorderWidth(double width) { store(borderWidth_, width); }
void CollageSlotCell::setBorderColor(const QColor& color) { store(borderColor_, color); }
void CollageSlotCell::setSelected(bool selected) { store(isSelected_, selected); }
void CollageSlotCell::setDragTarget(bool target) { store(isDragTarget_, target); }
void CollageSlotCell::setHovering(bool hovering) { store(isHovering_, hovering); }
void CollageSlotCell::setDraggingImage(bool dragging) { store(isDraggingImage_, dragging); }
void CollageSlotCell::setAccentColor(const QColor& color) { store(accentColor_, color); }
void CollageSlotCell::setOutlineColor(const QColor& color) { store(outlineColor_, color); }
void CollageSlotCell::setCanvasRect(const QRectF& rect) { store(canvasRect_, rect); }
void CollageSlotCell::setCanvasCornerRadius(double radius) { store(canvasCornerRadius_, radius); }

// MARK: Gestures

void CollageSlotCell::request(const CollageImagePlacement& placement) {
    Q_EMIT placementRequested(placement.zoom, placement.offsetX, placement.offsetY);
}

void CollageSlotCell::pan(QPointF translation) {
    if (!hasImage()) {
        return;
    }
    if (!panBase_) {
        panBase_ = placement();
        Q_EMIT selectRequested();
    }
    request(CollagePlacementMath::panned(*panBase_, translation.x(), translation.y(), image_.width(), image_.height(),
                                         std::max(width(), 1.0), std::max(height(), 1.0)));
}

void CollageSlotCell::endPan() { panBase_.reset(); }

void CollageSlotCell::pinch(double magnification) {
    if (!hasImage()) {
        return;
    }
    if (!zoomBase_) {
        zoomBase_ = placement();
        Q_EMIT selectRequested();
    }
    request(CollagePlacementMath::zoomed(*zoomBase_, magnification));
}

void CollageSlotCell::endPinch() { zoomBase_.reset(); }

void CollageSlotCell::wheel(double delta) {
    if (!hasImage()) {
        return;
    }
    Q_EMIT selectRequested();
    request(CollagePlacementMath::zoomed(placement(), delta > 0 ? kWheelStep : 1 / kWheelStep));
}

// MARK: Outline

double CollageSlotCell::selectionStrokeWidth() const {
    if (isSelected_ || isDragTarget_ || isDraggingImage_) {
        return kSelectedStroke;
    }
    if (isHovering_) {
        return kHoverStroke;
    }
    return hasImage() ? 0 : kRestingStroke;
}

QColor CollageSlotCell::selectionStrokeColor() const {
    if (isSelected_ || isDragTarget_ || isDraggingImage_) {
        return accentColor_;
    }
    if (isHovering_) {
        return withOpacity(accentColor_, 0.6);
    }
    return withOpacity(outlineColor_, 0.85);
}

bool CollageSlotCell::isOutlineDashed() const { return !hasImage() && !isSelected_ && !isDragTarget_; }

// MARK: Painting

void CollageSlotCell::paint(QPainter* painter) {
    const QRectF bounds(0, 0, std::max(width(), 1.0), std::max(height(), 1.0));
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (!canvasRect_.isEmpty()) {
        QPainterPath canvas;
        canvas.addRoundedRect(canvasRect_, canvasCornerRadius_, canvasCornerRadius_);
        painter->setClipPath(canvas);
    }
    const CollageLaidOutSlot slot{0, 0, 0, bounds.width(), bounds.height()};
    CollageRenderer::drawSlot(*painter, slot, hasImage() ? &image_ : nullptr, placement(), cornerRadius_, borderWidth_,
                              borderColor_);

    // The outline lies inside the slot's edge, as wide as its state asks.
    const double stroke = selectionStrokeWidth();
    if (stroke > 0) {
        QPen pen(selectionStrokeColor(), stroke, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        if (isOutlineDashed()) {
            // Qt measures dashes in line widths.
            pen.setDashPattern({5 / stroke, 4 / stroke});
        }
        const QRectF inset = bounds.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
        const double radius = std::max(cornerRadius_ - stroke / 2, 0.0);
        QPainterPath outline;
        outline.addRoundedRect(inset, radius, radius);
        painter->strokePath(outline, pen);
    }
    if (isDragTarget_) {
        QPainterPath highlight;
        highlight.addRoundedRect(bounds, cornerRadius_, cornerRadius_);
        painter->fillPath(highlight, withOpacity(accentColor_, kDropHighlightOpacity));
    }
}

} // namespace tavrilune
