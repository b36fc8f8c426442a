#include "app/imaging/SourceApplicationIconCache.h"

#include "app/imaging/SharedInstance.h"

namespace tavrilune {

SourceApplicationIconCache::SourceApplicationIconCache(std::shared_ptr<ApplicationIcons> icons,
                                                       std::shared_ptr<MainExecutor> executor, SerialRunner runSerially)
    : icons_(std::move(icons)), executor_(std::move(executor)), runSerially_(std::move(runSerially)) {
    if (!runSerially_) {
        queue_ = std::make_unique<SerialQueue>("local.tavrilune.application-icons");
        runSerially_ = [queue = queue_.get()](std::function<void()> job) { queue->async(std::move(job)); };
    }
}

SourceApplicationIconCache* SourceApplicationIconCache::shared() {
    return sharedInstanceSlot<SourceApplicationIconCache>().get();
}

void SourceApplicationIconCache::installShared(std::shared_ptr<SourceApplicationIconCache> cache) {
    sharedInstanceSlot<SourceApplicationIconCache>() = std::move(cache);
}

QImage SourceApplicationIconCache::cachedIcon(const std::string& identity) const {
    const std::lock_guard lock(mutex_);
    const auto found = cache_.find(identity);
    return found == cache_.end() ? QImage() : found->second;
}

void SourceApplicationIconCache::icon(const std::string& identity, std::stop_token stop,
                                      std::function<void(QImage)> done) {
    runSerially_([this, identity, stop = std::move(stop), done = std::move(done)]() mutable {
        QImage image;
        if (!stop.stop_requested()) {
            image = cachedIcon(identity);
            if (image.isNull()) {
                image = icons_->applicationIcon(identity, iconPixelSize);
                if (!image.isNull()) {
                    const std::lock_guard lock(mutex_);
                    cache_[identity] = image;
                }
            }
        }
        if (stop.stop_requested()) {
            image = QImage();
        }
        executor_->post([done = std::move(done), image = std::move(image)]() mutable { done(std::move(image)); });
    });
}

} // namespace tavrilune
