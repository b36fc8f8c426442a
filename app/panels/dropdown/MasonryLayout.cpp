#include "app/panels/dropdown/MasonryLayout.h"

#include <vector>

#include "core/history/FavoriteMasonryLayout.h"

namespace tavrilune {

namespace {

// The cards: every child but the Repeater that makes them.
std::vector<QQuickItem*> cards(const QQuickItem& layout) {
    std::vector<QQuickItem*> found;
    for (QQuickItem* child : layout.childItems()) {
        if (!child->inherits("QQuickRepeater")) {
            found.push_back(child);
        }
    }
    return found;
}

} // namespace

MasonryLayout::MasonryLayout(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents, false); }

void MasonryLayout::setSpacing(qreal spacing) {
    if (qFuzzyCompare(spacing_, spacing)) {
        return;
    }
    spacing_ = spacing;
    Q_EMIT spacingChanged();
    Q_EMIT columnWidthChanged();
    polish();
}

void MasonryLayout::setVisibleTop(qreal top) {
    if (qFuzzyCompare(visibleTop_, top)) {
        return;
    }
    visibleTop_ = top;
    Q_EMIT visibleSpanChanged();
    cull();
}

void MasonryLayout::setVisibleBottom(qreal bottom) {
    if (qFuzzyCompare(visibleBottom_, bottom)) {
        return;
    }
    visibleBottom_ = bottom;
    Q_EMIT visibleSpanChanged();
    cull();
}

// A hidden card keeps its place and its size, and is still measured.
void MasonryLayout::cull() {
    for (QQuickItem* card : cards(*this)) {
        card->setVisible(card->y() < visibleBottom_ && card->y() + card->height() > visibleTop_);
    }
}

double MasonryLayout::layoutWidth() const { return width() > 0 ? width() : FavoriteMasonryLayout::defaultWidth; }

qreal MasonryLayout::columnWidth() const { return FavoriteMasonryLayout::columnWidth(layoutWidth(), spacing_); }

void MasonryLayout::layoutNow() { updatePolish(); }

void MasonryLayout::updatePolish() {
    const double width = layoutWidth();
    const double column = columnWidth();
    const std::vector<QQuickItem*> placed = cards(*this);
    std::vector<double> heights;
    heights.reserve(placed.size());
    for (QQuickItem* card : placed) {
        card->setWidth(column);
        heights.push_back(card->implicitHeight());
    }
    const std::vector<Rect> frames = FavoriteMasonryLayout::frames(heights, width, spacing_);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        placed[i]->setPosition({frames[i].origin.x, frames[i].origin.y});
        placed[i]->setSize({frames[i].size.width, frames[i].size.height});
    }
    setImplicitSize(width, FavoriteMasonryLayout::height(frames));
    cull();
}

void MasonryLayout::itemChange(ItemChange change, const ItemChangeData& value) {
    if (change == ItemChildAddedChange && value.item != nullptr) {
        connect(value.item, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
        polish();
    } else if (change == ItemChildRemovedChange && value.item != nullptr) {
        disconnect(value.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, value);
}

void MasonryLayout::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width()) {
        Q_EMIT columnWidthChanged();
        polish();
    }
}

} // namespace tavrilune
