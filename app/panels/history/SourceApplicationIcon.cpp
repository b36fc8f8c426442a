#include "app/panels/history/SourceApplicationIcon.h"

#include <QPainter>

#include "app/imaging/SourceApplicationIconCache.h"

namespace tavrilune {

SourceApplicationIcon::SourceApplicationIcon(QQuickItem* parent) : QQuickPaintedItem(parent) {}

SourceApplicationIcon::~SourceApplicationIcon() { stop_.request_stop(); }

void SourceApplicationIcon::setIdentity(const QString& identity) {
    if (identity_ == identity) {
        return;
    }
    identity_ = identity;
    restart();
    Q_EMIT identityChanged();
}

void SourceApplicationIcon::componentComplete() {
    QQuickPaintedItem::componentComplete();
    restart();
}

void SourceApplicationIcon::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        window_.follow(value.window);
        restart();
    }
}

// Runs whenever the identity or the window's visibility changes: what was loaded is
// dropped, a cached icon is taken at once, anything else is looked up.
void SourceApplicationIcon::restart() {
    // QML sets the properties one by one; the first lookup waits for all of them.
    if (!isComponentComplete()) {
        return;
    }
    stop_.request_stop();
    stop_ = std::stop_source();
    const quint64 generation = ++generation_;
    setIcon({});
    SourceApplicationIconCache* cache = SourceApplicationIconCache::shared();
    if (!window_.shown() || identity_.isEmpty() || cache == nullptr) {
        return;
    }
    const std::string identity = identity_.toStdString();
    if (QImage cached = cache->cachedIcon(identity); !cached.isNull()) {
        setIcon(std::move(cached));
        return;
    }
    const QPointer<SourceApplicationIcon> self(this);
    cache->icon(identity, stop_.get_token(), [self, generation](QImage icon) {
        if (self && self->generation_ == generation) {
            self->setIcon(std::move(icon));
        }
    });
}

void SourceApplicationIcon::setIcon(QImage icon) {
    const bool had = hasIcon();
    icon_ = std::move(icon);
    update();
    if (had != hasIcon() || hasIcon()) {
        Q_EMIT iconChanged();
    }
}

void SourceApplicationIcon::paint(QPainter* painter) {
    if (icon_.isNull()) {
        return;
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(boundingRect(), icon_);
}

} // namespace tavrilune
