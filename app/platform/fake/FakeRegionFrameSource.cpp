#include "app/platform/fake/FakeRegionFrameSource.h"

#include <algorithm>

#include "core/support/SerialQueue.h"

namespace tavrilune {

std::variant<RegionFrameSource::Started, std::string> FakeRegionFrameSource::start(RegionStreamRequest request,
                                                                                   FrameHandler onFrame,
                                                                                   StopHandler onStopped) {
    stop();
    std::lock_guard lock(mutex_);
    ++starts_;
    if (startFailure) {
        return *startFailure;
    }
    queue_ = request.queue;
    request.queue.reset();
    request_ = std::move(request);
    onFrame_ = std::make_shared<FrameHandler>(std::move(onFrame));
    onStopped_ = std::move(onStopped);
    streaming_ = true;
    // Nothing to make: warm at once.
    if (request_->onWarm) {
        request_->onWarm();
    }
    return Started{++generation_};
}

std::variant<std::vector<std::uint32_t>, std::string> FakeRegionFrameSource::viewableWindows() {
    std::lock_guard lock(mutex_);
    if (windowsFailure) {
        return *windowsFailure;
    }
    return windowList;
}

void FakeRegionFrameSource::stop() {
    std::lock_guard lock(mutex_);
    ++stops_;
    streaming_ = false;
    onFrame_.reset();
    onStopped_ = nullptr;
}

void FakeRegionFrameSource::stop(std::uint64_t generation) {
    if (this->generation() == generation) {
        stop();
    }
}

void FakeRegionFrameSource::setPage(std::int64_t width, std::int64_t height, std::vector<std::uint8_t> rgba) {
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        std::swap(rgba[i], rgba[i + 2]);
    }
    std::lock_guard lock(mutex_);
    pageWidth_ = width;
    pageHeight_ = height;
    pageBgra_ = std::move(rgba);
}

void FakeRegionFrameSource::push(std::int64_t offset, std::optional<std::uint64_t> generation) {
    std::lock_guard lock(mutex_);
    const auto queue = queue_.lock();
    if (!streaming_ || !queue || !request_) {
        return;
    }
    const std::int64_t width = std::min(request_->captureWidth, pageWidth_);
    const std::int64_t height = request_->captureHeight;
    const std::int64_t top = std::clamp<std::int64_t>(offset, 0, std::max<std::int64_t>(0, pageHeight_ - height));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width * height * 4));
    for (std::int64_t y = 0; y < height && top + y < pageHeight_; ++y) {
        std::copy_n(pageBgra_.begin() + (top + y) * pageWidth_ * 4, width * 4, bytes.begin() + y * width * 4);
    }
    RegionFrame frame{FrameBytes::of(std::move(bytes)), width * 4, width, height,
                      generation.value_or(generation_), 0,         false};
    queue->async([handler = onFrame_, frame = std::move(frame)] { (*handler)(frame); });
}

void FakeRegionFrameSource::failStream(const std::string& reason) {
    StopHandler handler;
    {
        std::lock_guard lock(mutex_);
        handler = onStopped_;
    }
    if (handler) {
        handler(reason);
    }
}

bool FakeRegionFrameSource::isStreaming() const {
    std::lock_guard lock(mutex_);
    return streaming_;
}

std::uint64_t FakeRegionFrameSource::generation() const {
    std::lock_guard lock(mutex_);
    return generation_;
}

std::optional<RegionStreamRequest> FakeRegionFrameSource::lastRequest() const {
    std::lock_guard lock(mutex_);
    return request_;
}

int FakeRegionFrameSource::startCount() const {
    std::lock_guard lock(mutex_);
    return starts_;
}

int FakeRegionFrameSource::stopCount() const {
    std::lock_guard lock(mutex_);
    return stops_;
}

} // namespace tavrilune
