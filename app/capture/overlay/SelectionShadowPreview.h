#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tavrilune {

// The export's drop shadow as it will fall into the padding: framed to the selection
// grown by the padding, it shows only the shadow outside the selection's rounded shape.
// It repaints when its size or shape changes, never when it only moves.
class SelectionShadowPreview : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // How far the selection lies inside the item on every side.
    Q_PROPERTY(qreal padding READ padding WRITE setPadding NOTIFY changed FINAL)
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY changed FINAL)
    // The export's shadow blur; the shadow falls 0.35 of it downwards.
    Q_PROPERTY(qreal blur READ blur WRITE setBlur NOTIFY changed FINAL)

public:
    explicit SelectionShadowPreview(QQuickItem* parent = nullptr);

    qreal padding() const { return padding_; }
    void setPadding(qreal padding);
    qreal cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(qreal radius);
    qreal blur() const { return blur_; }
    void setBlur(qreal blur);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    bool store(qreal& field, qreal value);

    qreal padding_ = 0;
    qreal cornerRadius_ = 0;
    qreal blur_ = 0;
};

} // namespace tavrilune
