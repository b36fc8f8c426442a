#pragma once

#include <QColor>
#include <atomic>
#include <map>
#include <mutex>

#include "app/platform/ApplicationIcons.h"

namespace tavrilune {

// Icons from a map the test fills; counts every lookup.
class FakeApplicationIcons final : public ApplicationIcons {
public:
    // Identity or icon name → the colour its square icon is filled with.
    void add(const std::string& name, QColor color) {
        const std::lock_guard lock(mutex_);
        icons_[name] = color;
    }
    int lookupCount() const { return lookups_; }

    QImage applicationIcon(const std::string& identity, int pixelSize) override { return lookUp(identity, pixelSize); }
    QImage themedIcon(const QString& iconName, int pixelSize) override {
        return lookUp(iconName.toStdString(), pixelSize);
    }

private:
    QImage lookUp(const std::string& name, int pixelSize) {
        ++lookups_;
        const std::lock_guard lock(mutex_);
        const auto found = icons_.find(name);
        if (found == icons_.end()) {
            return {};
        }
        QImage image(pixelSize, pixelSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(found->second);
        return image;
    }

    std::mutex mutex_;
    std::map<std::string, QColor> icons_;
    std::atomic<int> lookups_ = 0;
};

} // namespace tavrilune
