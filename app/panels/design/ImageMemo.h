#pragma once

#include <functional>
#include <mutex>

#include <QCache>
#include <QImage>
#include <QString>

namespace tavrilune {

// Pictures made once per key and kept up to a number of bytes, the least recently used
// going first, for paints that draw the same pictures over and over. Safe from any
// thread: the scene graph may paint on its render thread.
class ImageMemo {
public:
    explicit ImageMemo(qsizetype byteLimit) : images_(byteLimit) {}

    QImage get(const QString& key, const std::function<QImage()>& make) {
        {
            const std::lock_guard lock(mutex_);
            if (const QImage* found = images_.object(key)) {
                return *found;
            }
        }
        QImage image = make();
        const std::lock_guard lock(mutex_);
        images_.insert(key, new QImage(image), image.sizeInBytes());
        return image;
    }

    void clear() {
        const std::lock_guard lock(mutex_);
        images_.clear();
    }

private:
    std::mutex mutex_;
    QCache<QString, QImage> images_;
};

} // namespace tavrilune
