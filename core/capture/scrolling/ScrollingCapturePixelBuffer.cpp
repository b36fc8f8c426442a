#include "core/capture/scrolling/ScrollingCapturePixelBuffer.h"

#include <cstdint>
#include <utility>

#include <sys/mman.h>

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

void scrollingCaptureReserve(std::vector<std::uint8_t>& bytes, std::int64_t count) {
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    bytes.reserve(static_cast<std::size_t>(count));
    if (count < static_cast<std::int64_t>(4 * kHugePage)) {
        return;
    }
    const auto begin = reinterpret_cast<std::uintptr_t>(bytes.data());
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + static_cast<std::uintptr_t>(count)) & ~(kHugePage - 1);
    if (last > first) {
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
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
