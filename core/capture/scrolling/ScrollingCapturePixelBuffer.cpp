#include "core/capture/scrolling/ScrollingCapturePixelBuffer.h"

#include <utility>

#include "core/capture/scrolling/ScrollingCapturePrecondition.h"

namespace tavrilune {

using ScrollingCapturePrecondition::require;

std::int64_t scrollingCaptureByteCount(std::int64_t width, std::int64_t height) {
    require(width >= 1 && height >= 1, "pixel buffer sizes are at least 1");
    std::int64_t pixels = 0;
    std::int64_t bytes = 0;
    const bool overflow = __builtin_mul_overflow(width, height, &pixels) || __builtin_mul_overflow(pixels, 4, &bytes);
    require(!overflow, "pixel buffer byte count fits 64 bits");
    return bytes;
}

ScrollingCapturePixelBuffer::ScrollingCapturePixelBuffer(std::int64_t width, std::int64_t height,
                                                         std::vector<std::uint8_t> rgba)
    : width_(width), height_(height), rgba_(std::move(rgba)) {
    const std::int64_t bytes = scrollingCaptureByteCount(width, height);
    require(rgba_.size() >= static_cast<std::uint64_t>(bytes), "pixel buffer holds width × height × 4 bytes");
    rgba_.resize(static_cast<std::size_t>(bytes));
}

ScrollingCapturePixelBuffer::ScrollingCapturePixelBuffer(ScrollingCapturePixelBuffer&& other) noexcept
    : width_(std::exchange(other.width_, 0)), height_(std::exchange(other.height_, 0)), rgba_(std::move(other.rgba_)) {}

ScrollingCapturePixelBuffer& ScrollingCapturePixelBuffer::operator=(ScrollingCapturePixelBuffer&& other) noexcept {
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    rgba_ = std::move(other.rgba_);
    return *this;
}

const std::uint8_t* ScrollingCapturePixelBuffer::row(std::int64_t y) const {
    require(y >= 0 && y < height_, "row inside the buffer");
    return rgba_.data() + y * bytesPerRow();
}

std::vector<std::uint8_t> ScrollingCapturePixelBuffer::releaseRgba() && {
    width_ = 0;
    height_ = 0;
    return std::move(rgba_);
}

} // namespace tavrilune
