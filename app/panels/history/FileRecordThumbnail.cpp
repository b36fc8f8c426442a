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

void FileRecordThumbnail::componentComplete() {
    QQuickPaintedItem::componentComplete();
    load();
}

// The thumbnail belongs to the record and its files: a new id or new paths start over
// (a card may learn its paths after its id), the same keep what they have.
void FileRecordThumbnail::load() {
    if (!isComponentComplete() || (recordId_ == loadedRecordId_ && paths_ == loadedPaths_)) {
        return;
    }
    loadedRecordId_ = recordId_;
    loadedPaths_ = paths_;
    const quint64 generation = ++generation_;
    if (!thumbnail_.isNull()) {
        thumbnail_ = QImage();
        update();
        Q_EMIT thumbnailChanged();
    }
    FileThumbnailCache* cache = FileThumbnailCache::shared();
    if (paths_.isEmpty() || cache == nullptr) {
        return;
    }
    const QString first = paths_.front();
    const QPointer<FileRecordThumbnail> self(this);
    cache->fileInfo(first.toStdString(), [self, generation, first](FileRecordSupport::FileItemInfo info) {
        FileThumbnailCache* cache = FileThumbnailCache::shared();
        if (!self || self->generation_ != generation || cache == nullptr) {
            return;
        }
        cache->thumbnail(first, info.exists, thumbnailSide, [self, generation](QImage image) {
            if (!self || self->generation_ != generation) {
                return;
            }
            self->thumbnail_ = std::move(image);
            self->update();
            Q_EMIT self->thumbnailChanged();
        });
    });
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
