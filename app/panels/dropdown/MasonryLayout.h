#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tavrilune {

// Lays its child items out as the favourites masonry: each at the column width, as high
// as it says (its implicit height at that width), in the shorter column. Every layout
// measures every card again; nothing is cached. Without a width it lays out 304 wide.
// Cards outside the span the scroll view shows (`visibleTop` to `visibleBottom`, in the
// layout's coordinates) are hidden, so that only the cards in view are drawn.
class MasonryLayout : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged FINAL)
    Q_PROPERTY(qreal visibleTop READ visibleTop WRITE setVisibleTop NOTIFY visibleSpanChanged FINAL)
    Q_PROPERTY(qreal visibleBottom READ visibleBottom WRITE setVisibleBottom NOTIFY visibleSpanChanged FINAL)
    // The width every card gets; a card made at it lays its text out once.
    Q_PROPERTY(qreal columnWidth READ columnWidth NOTIFY columnWidthChanged FINAL)

public:
    explicit MasonryLayout(QQuickItem* parent = nullptr);

    qreal spacing() const { return spacing_; }
    void setSpacing(qreal spacing);

    qreal visibleTop() const { return visibleTop_; }
    void setVisibleTop(qreal top);
    qreal visibleBottom() const { return visibleBottom_; }
    void setVisibleBottom(qreal bottom);
    qreal columnWidth() const;

    // Lays out now rather than at the next frame.
    Q_INVOKABLE void layoutNow();

Q_SIGNALS:
    void spacingChanged();
    void visibleSpanChanged();
    void columnWidthChanged();

protected:
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void cull();
    double layoutWidth() const;

    qreal spacing_ = 8;
    // Without a span every card shows.
    qreal visibleTop_ = -1e9;
    qreal visibleBottom_ = 1e9;
};

} // namespace tavrilune
