#include "app/panels/history/FileRecordThumbnail.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "app/imaging/FileThumbnailCache.h"

namespace tavrilune {

FileRecordThumbnail::FileRecordThumbnail(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void FileRecordThumbnail::setRecordId(const QString& recordId) {
    if (recordId_ == recordId) {
        return;
    }
    recordId_ = recordId;
    loadSoon_.request();
    Q_EMIT recordChanged();
}

void FileRecordThumbnail::setPaths(const QStringList& paths) {
    if (paths_ == paths) {
        return;
    }
    paths_ = paths;
    loadSoon_.request();
    Q_EMIT recordChanged();
}

void FileRecordThumbnail::setCornerRadius(qreal radius) {
    if (cornerRadius_ == radius) {
        return;
    }
    cornerRadius_ = radius;
    update();
    Q_EMIT cornerRadiusChanged();
}

// A view made from QML is complete before it is put in its window: it asks once it is
// there.
void FileRecordThumbnail::componentComplete() {
    QQuickPaintedItem::componentComplete();
    loadSoon_.request();
}

void FileRecordThumbnail::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        window_.follow(value.window);
        load();
    }
}

// The thumbnail belongs to the record and its files: a new id or new paths start over
// (a card may learn its paths after its id), the same keep what they have while the
// window stays shown.
void FileRecordThumbnail::load() {
    const bool shown = window_.shown();
    if (!isComponentComplete() || (loaded_ == shown && recordId_ == loadedRecordId_ && paths_ == loadedPaths_)) {
        return;
    }
    loaded_ = shown;
    loadedRecordId_ = recordId_;
    loadedPaths_ = paths_;
    const quint64 generation = ++generation_;
    setThumbnail({});
    FileThumbnailCache* cache = FileThumbnailCache::shared();
    if (!shown || paths_.isEmpty() || cache == nullptr) {
        return;
    }
    const QString first = paths_.front();
    if (QImage cached = cache->cachedThumbnail(first, thumbnailSide); !cached.isNull()) {
        setThumbnail(std::move(cached));
        return;
    }
    const QPointer<FileRecordThumbnail> self(this);
    cache->fileInfo(first.toStdString(), [self, generation, first](FileRecordSupport::FileItemInfo info) {
        FileThumbnailCache* cache = FileThumbnailCache::shared();
        if (!self || self->generation_ != generation || cache == nullptr) {
            return;
        }
        cache->thumbnail(first, info.exists, thumbnailSide, [self, generation](QImage image) {
            if (self && self->generation_ == generation) {
                self->setThumbnail(std::move(image));
            }
        });
    });
}

void FileRecordThumbnail::setThumbnail(QImage thumbnail) {
    if (thumbnail.isNull() && thumbnail_.isNull()) {
        return;
    }
    thumbnail_ = std::move(thumbnail);
    update();
    Q_EMIT thumbnailChanged();
}

void FileRecordThumbnail::paint(QPainter* painter) {
    if (thumbnail_.isNull()) {
        return;
    }
    const QRectF bounds = boundingRect();
    QRectF target(QPointF(0, 0), QSizeF(thumbnail_.size()).scaled(bounds.size(), Qt::KeepAspectRatio));
    target.moveCenter(bounds.center());
    QPainterPath clip;
    clip.addRoundedRect(target, cornerRadius_, cornerRadius_);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipPath(clip);
    painter->drawImage(target, thumbnail_);
}

} // namespace tavrilune
