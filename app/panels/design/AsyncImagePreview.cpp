#include "app/panels/design/AsyncImagePreview.h"

#include <QPainter>
#include <algorithm>

#include "app/imaging/ImageDecoding.h"
#include "app/imaging/ImagePreviewCache.h"
#include "app/panels/design/ChromePainter.h"

namespace tavrilune {

AsyncImagePreview::AsyncImagePreview(QQuickItem* parent) : ThemedPaintedItem(parent) {
    connect(this, &AsyncImagePreview::appearanceChanged, this, [this] { update(); });
}

AsyncImagePreview::~AsyncImagePreview() { stop_.request_stop(); }

void AsyncImagePreview::setPath(const QString& path) {
    if (path_ == path) {
        return;
    }
    path_ = path;
    restart();
    Q_EMIT requestChanged();
}

void AsyncImagePreview::setMaxPixelSize(int size) {
    if (maxPixelSize_ == size) {
        return;
    }
    maxPixelSize_ = size;
    restart();
    Q_EMIT requestChanged();
}

void AsyncImagePreview::setActive(bool active) {
    if (active_ == active) {
        return;
    }
    active_ = active;
    restart();
    Q_EMIT requestChanged();
}

void AsyncImagePreview::setDeferLoading(bool defer) {
    if (deferLoading_ == defer) {
        return;
    }
    deferLoading_ = defer;
    Q_EMIT requestChanged();
    if (defer || !hasDeferredLoad_) {
        return;
    }
    // A scroll that ends and starts again in one step lifts the hold for no time: the
    // load starts only if the hold is still lifted once the event loop comes back.
    const QPointer<AsyncImagePreview> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self && !self->deferLoading_) {
                self->startDeferredLoad();
            }
        },
        Qt::QueuedConnection);
}

void AsyncImagePreview::startDeferredLoad() {
    if (!hasDeferredLoad_) {
        return;
    }
    hasDeferredLoad_ = false;
    running_.reset();
    restart();
}

void AsyncImagePreview::setFillMode(FillMode mode) {
    if (fillMode_ == mode) {
        return;
    }
    fillMode_ = mode;
    Q_EMIT appearanceChanged();
}

void AsyncImagePreview::setSmoothScaling(bool smooth) {
    if (smooth_ == smooth) {
        return;
    }
    smooth_ = smooth;
    Q_EMIT appearanceChanged();
}

void AsyncImagePreview::setCornerRadius(qreal radius) {
    if (cornerRadius_ == radius) {
        return;
    }
    cornerRadius_ = radius;
    Q_EMIT appearanceChanged();
}

void AsyncImagePreview::setClipRole(const QString& role) {
    if (clipRole_ == role) {
        return;
    }
    clipRole_ = role;
    Q_EMIT appearanceChanged();
}

void AsyncImagePreview::setClipRect(const QRectF& rect) {
    if (clipRect_ == rect) {
        return;
    }
    clipRect_ = rect;
    Q_EMIT appearanceChanged();
}

void AsyncImagePreview::setClipCorner(qreal corner) {
    if (clipCorner_ == corner) {
        return;
    }
    clipCorner_ = corner;
    Q_EMIT appearanceChanged();
}

AsyncImagePreview::Request AsyncImagePreview::currentRequest() const {
    return {path_, ImageDecoding::effectivePixelSize(maxPixelSize_), active_ && window_.shown()};
}

// Every change of the request lands here: the old load is stopped and its picture
// released, then the new request is answered from the cache at once or loaded.
void AsyncImagePreview::restart() {
    // QML sets the properties one by one; the first request is the complete one.
    if (!isComponentComplete()) {
        return;
    }
    const Request request = currentRequest();
    if (running_ && *running_ == request) {
        return;
    }
    stop_.request_stop();
    stop_ = std::stop_source();
    running_ = request;
    hasDeferredLoad_ = false;
    const quint64 generation = ++generation_;
    publish({}, false);
    if (!request.active) {
        return;
    }
    const QPointer<AsyncImagePreview> self(this);
    if (request.path.isEmpty()) {
        // Known to have nothing, but only once the load step has run, as a load would.
        QMetaObject::invokeMethod(
            this,
            [self, generation] {
                if (self && self->generation_ == generation) {
                    self->publish({}, true);
                }
            },
            Qt::QueuedConnection);
        return;
    }
    ImagePreviewCache* cache = ImagePreviewCache::shared();
    if (cache == nullptr) {
        return;
    }
    if (QImage cached = cache->cachedPreview(request.path, request.maxPixelSize); !cached.isNull()) {
        publish(std::move(cached), true);
        return;
    }
    if (deferLoading_) {
        hasDeferredLoad_ = true;
        return;
    }
    cache->loadPreview(request.path, request.maxPixelSize, stop_.get_token(), [self, generation](QImage image) {
        if (self && self->generation_ == generation) {
            self->publish(std::move(image), true);
        }
    });
}

void AsyncImagePreview::publish(QImage image, bool isFinal) {
    const bool changed = isFinal != isFinal_ || image.cacheKey() != image_.cacheKey();
    image_ = std::move(image);
    isFinal_ = isFinal;
    update();
    if (changed) {
        Q_EMIT resultChanged();
    }
}

void AsyncImagePreview::componentComplete() {
    ThemedPaintedItem::componentComplete();
    restart();
}

void AsyncImagePreview::itemChange(ItemChange change, const ItemChangeData& value) {
    ThemedPaintedItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        window_.follow(value.window);
        // Leaving a window releases the picture; entering one asks again.
        running_.reset();
        restart();
    }
}

QPainterPath AsyncImagePreview::clipPath() const {
    QPainterPath path;
    const QRectF bounds = boundingRect();
    if (!clipRole_.isEmpty()) {
        const PanelShapeRole role =
            fromRawValue<PanelShapeRole>(clipRole_.toStdString()).value_or(PanelShapeRole::card);
        const QRectF outer = clipRect_.isEmpty() ? bounds : clipRect_;
        return ChromePainter::shapePath(definition(), role,
                                        clipCorner_ < 0 ? std::nullopt : std::optional<double>(clipCorner_), outer);
    }
    path.addRoundedRect(bounds, cornerRadius_, cornerRadius_);
    return path;
}

void AsyncImagePreview::paint(QPainter* painter) {
    if (image_.isNull() || width() <= 0 || height() <= 0) {
        return;
    }
    const QRectF bounds = boundingRect();
    const QSizeF size =
        QSizeF(image_.size())
            .scaled(bounds.size(), fillMode_ == FillMode::Fill ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    QRectF target(QPointF(0, 0), size);
    target.moveCenter(bounds.center());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth_);
    if (cornerRadius_ > 0 || !clipRole_.isEmpty()) {
        painter->setClipPath(clipPath());
    }
    painter->drawImage(target, image_);
}

} // namespace tavrilune
