#pragma once

#include <QCache>
#include <QImage>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

#include "core/support/ImageInfoReader.h"
#include "core/support/MainExecutor.h"

class QThreadPool;

namespace tavrilune {

// Small decoded pictures of image files for display, in one memory-bounded cache shared
// by every view, with at most three gated decodes at once. A failure is a null image and
// is not remembered: the next request tries again. The cache never notices a file that
// changes under an unchanged path; its entry is served until evicted.
class ImagePreviewCache {
public:
    using Decoder = std::function<QImage(const QString& path, int maxPixelSize)>;
    using Runner = std::function<void(std::function<void()>)>;
    using Completion = std::function<void(QImage)>;

    static constexpr qsizetype costLimit = 64 * 1024 * 1024;
    static constexpr int maxConcurrentDecodes = 3;

    // `decoder` and `runDetached` default to the real decoder and a pool of the cache's
    // own; completions of loads are posted to `executor`.
    explicit ImagePreviewCache(std::shared_ptr<MainExecutor> executor, Decoder decoder = {}, Runner runDetached = {});
    ~ImagePreviewCache();
    ImagePreviewCache(const ImagePreviewCache&) = delete;
    ImagePreviewCache& operator=(const ImagePreviewCache&) = delete;

    // The process-wide cache the views use. Installed once by the program (and by view
    // tests); null until then.
    static ImagePreviewCache* shared();
    static void installShared(std::shared_ptr<ImagePreviewCache> cache);

    // The path, "#" and the size raised to at least 32.
    static QString key(const QString& path, int maxPixelSize);

    // The cached picture, else a decode on the calling thread that is then cached.
    QImage preview(const QString& path, int maxPixelSize);
    // The cached picture only; never touches the file, so drawing may call it.
    QImage cachedPreview(const QString& path, int maxPixelSize) const;
    // A gated load: `done` runs later through the executor, never inside this call.
    // A load stopped before its slot comes back with nothing and takes no slot; one
    // stopped while waiting hands its slot on undecoded; one stopped while decoding
    // still decodes and caches, and its caller gets nothing. When a file's decode starts,
    // the loads of the same file still waiting join it: the file is decoded once, at the
    // largest size they ask, and each gets its own size of that picture.
    void loadPreview(const QString& path, int maxPixelSize, std::stop_token stop, Completion done);
    // Drops every cached picture; a view that draws one again decodes it anew.
    void clear();
    // One decode that neither reads nor fills the cache.
    QImage transientPreview(const QString& path, int maxPixelSize) const;

    // `image` reduced to fit a square of max(32, size) pixels; the very same image
    // when it already fits.
    static QImage downsample(const QImage& image, int maxPixelSize);
    // The pixel size from the file's header, without decoding.
    static std::optional<ImagePixelSize> pixelSize(const QString& path);

private:
    struct Request {
        QString path;
        int maxPixelSize = 0;
        std::stop_token stop;
        Completion done;
    };

    bool finishesWithoutDecode(Request& request);
    std::vector<Request> takeWaitersFor(const QString& path);
    // The picture at `maxPixelSize`, made from one decode at `decodeSize` when that is
    // larger; both are cached.
    QImage preview(const QString& path, int maxPixelSize, int decodeSize);
    void insert(const QString& path, int maxPixelSize, const QImage& image);
    void releaseSlot();
    void deliver(Request& request, QImage image);

    std::shared_ptr<MainExecutor> executor_;
    Decoder decoder_;
    std::unique_ptr<QThreadPool> pool_;
    Runner runDetached_;

    mutable std::mutex cacheMutex_;
    mutable QCache<QString, QImage> cache_;

    std::mutex gateMutex_;
    int runningDecodes_ = 0;
    std::deque<Request> waiters_;
};

} // namespace tavrilune
