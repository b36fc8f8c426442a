#pragma once

#include <QCache>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/platform/ApplicationIcons.h"
#include "core/clipboard/FileRecordSupport.h"
#include "core/support/MainExecutor.h"

class QThreadPool;

namespace tavrilune {

// Thumbnails of the first file of file records: the desktop's own thumbnail when it is
// current, else the picture of an image, else page 1 of a PDF, else the icon of the
// file's type. Made off the main thread at twice the side asked for; the last 200 are
// kept by path and side, whatever happens to the file afterwards, until the cache is
// cleared. Files of one type share one picture of its icon. No external thumbnailer
// ever runs.
class FileThumbnailCache {
public:
    using Runner = std::function<void(std::function<void()>)>;

    static constexpr int countLimit = 200;

    // `runDetached` defaults to a pool of the cache's own; results come back through
    // `executor`.
    FileThumbnailCache(std::shared_ptr<ApplicationIcons> icons, std::shared_ptr<MainExecutor> executor,
                       Runner runDetached = {});
    ~FileThumbnailCache();
    FileThumbnailCache(const FileThumbnailCache&) = delete;
    FileThumbnailCache& operator=(const FileThumbnailCache&) = delete;

    // The process-wide cache the file previews use; installed once by the program (and
    // by view tests), null until then.
    static FileThumbnailCache* shared();
    static void installShared(std::shared_ptr<FileThumbnailCache> cache);

    // The path, "#" and the side.
    static QString key(const QString& path, int side);

    QImage cachedThumbnail(const QString& path, int side) const;
    // Drops every kept thumbnail and type icon; the next one asked for is made anew.
    void clear();
    // The cached thumbnail, else one made on a worker: `done` runs later through the
    // executor, never inside this call, and always gets an image.
    void thumbnail(const QString& path, bool exists, int side, std::function<void(QImage)> done);
    // Whether a file exists (and what it is) asked on the same workers, so that no file
    // is touched on the main thread; `done` runs later through the executor.
    void fileInfo(const std::string& path, std::function<void(FileRecordSupport::FileItemInfo)> done);
    // A file record's card summary (type, size, missing files), worked out on the same
    // workers; `done` runs later through the executor.
    void fileSummary(std::vector<std::string> paths, std::function<void(FileRecordSupport::FileRecordSummary)> done);
    // Makes the thumbnail on the calling thread, without the cache.
    QImage makeThumbnail(const QString& path, bool exists, int side) const;

private:
    template <typename Result>
    void answerLater(std::function<Result(FileSystem&)> work, std::function<void(Result)> done);
    QImage typeIcon(const QString& path, bool byNameOnly, int pixelSize) const;

    std::shared_ptr<ApplicationIcons> icons_;
    std::shared_ptr<MainExecutor> executor_;
    std::unique_ptr<QThreadPool> pool_;
    Runner runDetached_;
    mutable std::mutex mutex_;
    QCache<QString, QImage> cache_;
    // By type and pixel size.
    mutable std::map<QString, QImage> typeIcons_;
};

} // namespace tavrilune
