#pragma once

#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tavrilune {

// Shows the frozen screen, scaled to the item (smoothed when `smoothed`, for a picture
// shown smaller than it is). Its texture belongs to its scene graph
// node, so it goes with the item; a texture made through Qt's image cache would stay
// alive after the overlay hides, until the window next renders.
class FrozenScreenItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(bool smoothed MEMBER smoothed_ NOTIFY smoothedChanged)

public:
    explicit FrozenScreenItem(QQuickItem* parent = nullptr);

    const QImage& image() const { return image_; }
    void setImage(const QImage& image);

Q_SIGNALS:
    void imageChanged();
    void smoothedChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;

private:
    QImage image_;
    bool imageDirty_ = false;
    bool smoothed_ = false;
};

} // namespace tavrilune
