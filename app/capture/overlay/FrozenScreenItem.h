#pragma once

#include <QImage>
#include <QQuickItem>
#include <QSize>
#include <QtQml/qqmlregistration.h>

namespace tavrilune {

// Shows the frozen screen (or a stitched long image, or a stitch preview) stretched over
// the item. Shown at its own size it is drawn pixel for pixel; shrunk, it is first
// scaled down by area averaging, since a filtered texture samples only the few texels
// around each pixel and a long image shrunk several times breaks up into stripes; grown,
// it is filtered. Its texture belongs to its scene graph node, so it goes with the item;
// a texture made through Qt's image cache would stay alive after the overlay hides,
// until the window next renders.
class FrozenScreenItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged FINAL)

public:
    explicit FrozenScreenItem(QQuickItem* parent = nullptr);

    const QImage& image() const { return image_; }
    void setImage(const QImage& image);

Q_SIGNALS:
    void imageChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    // The item's size in device pixels.
    QSize pixelSize() const;

    QImage image_;
    bool imageDirty_ = false;
    // The size the texture was made for, once it is a shrunk copy; empty for the image itself.
    QSize textureSize_;
};

} // namespace tavrilune
