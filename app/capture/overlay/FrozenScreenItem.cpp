#include "FrozenScreenItem.h"

#include <cmath>

#include <QQuickWindow>
#include <QSGImageNode>

namespace tavrilune {

FrozenScreenItem::FrozenScreenItem(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents); }

void FrozenScreenItem::setImage(const QImage& image) {
    // Uploading a screen-sized texture is the costly part; the same picture stays.
    if (image.cacheKey() == image_.cacheKey()) {
        return;
    }
    image_ = image;
    imageDirty_ = true;
    update();
    Q_EMIT imageChanged();
}

void FrozenScreenItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        update();
    }
}

QSize FrozenScreenItem::pixelSize() const {
    const qreal ratio = window() != nullptr ? window()->effectiveDevicePixelRatio() : 1.0;
    return QSize(static_cast<int>(std::lround(width() * ratio)), static_cast<int>(std::lround(height() * ratio)));
}

QSGNode* FrozenScreenItem::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) {
    auto* node = static_cast<QSGImageNode*>(oldNode);
    if (image_.isNull() || width() <= 0 || height() <= 0) {
        delete node;
        return nullptr;
    }
    if (node == nullptr) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        imageDirty_ = true;
    }
    const QSize shown = pixelSize();
    const bool shrunk = shown.width() < image_.width() || shown.height() < image_.height();
    const QSize wanted = shrunk ? shown.expandedTo(QSize(1, 1)) : QSize();
    if (imageDirty_ || wanted != textureSize_) {
        const QImage texture = shrunk ? image_.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : image_;
        node->setTexture(window()->createTextureFromImage(texture));
        textureSize_ = wanted;
        imageDirty_ = false;
    }
    // Pixel for pixel needs no filter; anything else is filtered.
    const bool exact = shown == (shrunk ? textureSize_ : image_.size());
    node->setFiltering(exact ? QSGTexture::Nearest : QSGTexture::Linear);
    node->setRect(boundingRect());
    return node;
}

} // namespace tavrilune
