#include "app/panels/history/FileRecordSummaryLoader.h"

#include <QPointer>
#include <QVariantMap>

#include "app/imaging/FileThumbnailCache.h"

namespace tavrilune {

FileRecordSummaryLoader::FileRecordSummaryLoader(QObject* parent) : QObject(parent) {}

void FileRecordSummaryLoader::setRecordId(const QString& recordId) {
    if (recordId_ == recordId) {
        return;
    }
    recordId_ = recordId;
    loadSoon_.request();
    Q_EMIT recordChanged();
}

void FileRecordSummaryLoader::setPaths(const QStringList& paths) {
    if (paths_ == paths) {
        return;
    }
    paths_ = paths;
    loadSoon_.request();
    Q_EMIT recordChanged();
}

QString FileRecordSummaryLoader::typeTitle() const {
    return summary_ ? QString::fromStdString(summary_->typeTitle) : QString();
}

QString FileRecordSummaryLoader::sizeText() const {
    return summary_ && summary_->sizeText ? QString::fromStdString(*summary_->sizeText) : QString();
}

QVariant FileRecordSummaryLoader::summaryValue() const {
    if (!summary_) {
        return {};
    }
    return QVariantMap{{QStringLiteral("firstExists"), summary_->firstExists}};
}

void FileRecordSummaryLoader::componentComplete() {
    isComplete_ = true;
    load();
}

// The summary belongs to the record identity: a new id starts over, the same id keeps
// what it has.
void FileRecordSummaryLoader::load() {
    if (!isComplete_ || recordId_ == loadedRecordId_) {
        return;
    }
    loadedRecordId_ = recordId_;
    const quint64 generation = ++generation_;
    if (summary_) {
        summary_.reset();
        Q_EMIT summaryChanged();
    }
    FileThumbnailCache* cache = FileThumbnailCache::shared();
    if (recordId_.isEmpty() || cache == nullptr) {
        return;
    }
    std::vector<std::string> paths;
    const qsizetype inspected = std::min<qsizetype>(paths_.size(), FileRecordSupport::summarizedPathLimit);
    paths.reserve(static_cast<std::size_t>(inspected));
    for (qsizetype index = 0; index < inspected; ++index) {
        paths.push_back(paths_[index].toStdString());
    }
    const QPointer<FileRecordSummaryLoader> self(this);
    cache->fileSummary(std::move(paths), [self, generation](FileRecordSupport::FileRecordSummary summary) {
        if (!self || self->generation_ != generation) {
            return;
        }
        self->summary_ = std::move(summary);
        Q_EMIT self->summaryChanged();
    });
}

} // namespace tavrilune
