#include "FrozenScreenItem.h"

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

QSGNode* FrozenScreenItem::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) {
    auto* node = static_cast<QSGImageNode*>(oldNode);
    if (image_.isNull()) {
        delete node;
        return nullptr;
    }
    if (node == nullptr) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        imageDirty_ = true;
    }
    node->setFiltering(smoothed_ ? QSGTexture::Linear : QSGTexture::Nearest);
    if (imageDirty_) {
        node->setTexture(window()->createTextureFromImage(image_));
        imageDirty_ = false;
    }
    node->setRect(boundingRect());
    return node;
}

} // namespace tavrilune
