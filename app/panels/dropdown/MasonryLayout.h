#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tavrilune {

// Lays its child items out as the favourites masonry: each at the column width, as high
// as it says (its implicit height at that width), in the shorter column. Every layout
// measures every card again; nothing is cached. Without a width it lays out 304 wide.
class MasonryLayout : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)

public:
    explicit MasonryLayout(QQuickItem* parent = nullptr);

    qreal spacing() const { return spacing_; }
    void setSpacing(qreal spacing);

    // Lays out now rather than at the next frame.
    Q_INVOKABLE void layoutNow();

Q_SIGNALS:
    void spacingChanged();

protected:
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    qreal spacing_ = 8;
};

} // namespace tavrilune
