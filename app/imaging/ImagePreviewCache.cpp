#include "app/imaging/ImagePreviewCache.h"

#include <QFile>
#include <QThreadPool>
#include <algorithm>

#include "app/imaging/ImageDecoding.h"
#include "app/imaging/SharedInstance.h"

namespace tavrilune {

ImagePreviewCache::ImagePreviewCache(std::shared_ptr<MainExecutor> executor, Decoder decoder, Runner runDetached)
    : executor_(std::move(executor)),
      decoder_(decoder ? std::move(decoder) : Decoder(&ImageDecoding::decode)),
      runDetached_(std::move(runDetached)),
      cache_(costLimit) {
    if (!runDetached_) {
        pool_ = std::make_unique<QThreadPool>();
        pool_->setMaxThreadCount(maxConcurrentDecodes);
        runDetached_ = [pool = pool_.get()](std::function<void()> job) { pool->start(std::move(job)); };
    }
}

ImagePreviewCache::~ImagePreviewCache() {
    if (pool_) {
        pool_->waitForDone();
    }
}

ImagePreviewCache* ImagePreviewCache::shared() { return sharedInstanceSlot<ImagePreviewCache>().get(); }

void ImagePreviewCache::installShared(std::shared_ptr<ImagePreviewCache> cache) {
    sharedInstanceSlot<ImagePreviewCache>() = std::move(cache);
}

QString ImagePreviewCache::key(const QString& path, int maxPixelSize) {
    return path + QLatin1Char('#') + QString::number(ImageDecoding::effectivePixelSize(maxPixelSize));
}

QImage ImagePreviewCache::cachedPreview(const QString& path, int maxPixelSize) const {
    const std::lock_guard lock(cacheMutex_);
    const QImage* image = cache_.object(key(path, maxPixelSize));
    return image != nullptr ? *image : QImage();
}

void ImagePreviewCache::clear() {
    const std::lock_guard lock(cacheMutex_);
    cache_.clear();
}

QImage ImagePreviewCache::preview(const QString& path, int maxPixelSize) {
    if (QImage cached = cachedPreview(path, maxPixelSize); !cached.isNull()) {
        return cached;
    }
    QImage image = decoder_(path, maxPixelSize);
    if (image.isNull()) {
        return {};
    }
    insert(path, maxPixelSize, image);
    return image;
}

void ImagePreviewCache::insert(const QString& path, int maxPixelSize, const QImage& image) {
    const qsizetype cost = std::max<qsizetype>(1, qsizetype(image.width()) * image.height() * 4);
    const std::lock_guard lock(cacheMutex_);
    cache_.insert(key(path, maxPixelSize), new QImage(image), cost);
}

QImage ImagePreviewCache::transientPreview(const QString& path, int maxPixelSize) const {
    return decoder_(path, maxPixelSize);
}

void ImagePreviewCache::loadPreview(const QString& path, int maxPixelSize, std::stop_token stop, Completion done) {
    Request request{path, maxPixelSize, std::move(stop), std::move(done)};
    if (request.stop.stop_requested()) {
        deliver(request, {});
        return;
    }
    {
        const std::lock_guard lock(gateMutex_);
        if (runningDecodes_ >= maxConcurrentDecodes) {
            waiters_.push_back(std::move(request));
            return;
        }
        ++runningDecodes_;
    }
    if (finishesWithoutDecode(request)) {
        releaseSlot();
    }
}

// Runs with a slot held; true when the request finished at once and its slot is free
// again. A request stopped meanwhile, or one whose picture another request cached while
// it waited, finishes without decoding.
bool ImagePreviewCache::finishesWithoutDecode(Request& request) {
    if (request.stop.stop_requested()) {
        deliver(request, {});
        return true;
    }
    if (QImage cached = cachedPreview(request.path, request.maxPixelSize); !cached.isNull()) {
        deliver(request, std::move(cached));
        return true;
    }
    // Reading the file is nearly all of a decode's cost whatever the size, so the waiters
    // for the same file, as a panel's thumbnail and its slot preview are, come along and
    // take their sizes from one decode at the largest.
    std::vector<Request> joined = takeWaitersFor(request.path);
    int decodeSize = ImageDecoding::effectivePixelSize(request.maxPixelSize);
    for (const Request& other : joined) {
        decodeSize = std::max(decodeSize, ImageDecoding::effectivePixelSize(other.maxPixelSize));
    }
    runDetached_([this, decodeSize, request = std::move(request), joined = std::move(joined)]() mutable {
        deliver(request, preview(request.path, request.maxPixelSize, decodeSize));
        for (Request& other : joined) {
            deliver(other, preview(other.path, other.maxPixelSize, decodeSize));
        }
        releaseSlot();
    });
    return false;
}

std::vector<ImagePreviewCache::Request> ImagePreviewCache::takeWaitersFor(const QString& path) {
    std::vector<Request> taken;
    const std::lock_guard lock(gateMutex_);
    for (auto waiter = waiters_.begin(); waiter != waiters_.end();) {
        if (waiter->path == path && !waiter->stop.stop_requested()) {
            taken.push_back(std::move(*waiter));
            waiter = waiters_.erase(waiter);
        } else {
            ++waiter;
        }
    }
    return taken;
}

QImage ImagePreviewCache::preview(const QString& path, int maxPixelSize, int decodeSize) {
    if (decodeSize <= ImageDecoding::effectivePixelSize(maxPixelSize)) {
        return preview(path, maxPixelSize);
    }
    if (QImage cached = cachedPreview(path, maxPixelSize); !cached.isNull()) {
        return cached;
    }
    QImage image = downsample(preview(path, decodeSize), maxPixelSize);
    if (!image.isNull()) {
        insert(path, maxPixelSize, image);
    }
    return image;
}

// A freed slot passes straight to the oldest waiter, so a new request cannot overtake
// the queue; waiters that finish at once pass it further along.
void ImagePreviewCache::releaseSlot() {
    for (;;) {
        Request next;
        {
            const std::lock_guard lock(gateMutex_);
            if (waiters_.empty()) {
                --runningDecodes_;
                return;
            }
            next = std::move(waiters_.front());
            waiters_.pop_front();
        }
        if (!finishesWithoutDecode(next)) {
            return;
        }
    }
}

void ImagePreviewCache::deliver(Request& request, QImage image) {
    if (request.stop.stop_requested()) {
        image = QImage();
    }
    executor_->post([done = std::move(request.done), image = std::move(image)]() mutable { done(std::move(image)); });
}

QImage ImagePreviewCache::downsample(const QImage& image, int maxPixelSize) {
    if (image.isNull()) {
        return {};
    }
    const int side = ImageDecoding::effectivePixelSize(maxPixelSize);
    if (side >= image.width() && side >= image.height()) {
        return image;
    }
    const QSize size = ImageDecoding::fittedSize(image.size(), side);
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

std::optional<ImagePixelSize> ImagePreviewCache::pixelSize(const QString& path) {
    const std::optional<ImagePixelSize> size =
        HeaderImageInfoReader().pixelSize(std::filesystem::path(QFile::encodeName(path).toStdString()));
    if (!size || size->width <= 0 || size->height <= 0) {
        return std::nullopt;
    }
    return size;
}

} // namespace tavrilune
