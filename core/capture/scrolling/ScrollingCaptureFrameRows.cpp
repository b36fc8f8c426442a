#include "core/capture/scrolling/ScrollingCaptureFrameRows.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "core/capture/scrolling/ScrollingCapturePrecondition.h"

namespace tavrilune {

namespace {

// Maps the whole pages of fresh memory in one call: faulting them in one by one as a copy
// first touches them costs more than the copy itself, several times a frame.
void prefault(std::uint8_t* data, std::size_t size) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto first = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(page - 1);
    if (end > first) {
        madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
    }
}

} // namespace

using ScrollingCapturePrecondition::require;

ScrollingCaptureFrameRows::ScrollingCaptureFrameRows(const ScrollingCapturePixelBuffer& rgba)
    : ScrollingCaptureFrameRows(rgba.rgba().data(), rgba.bytesPerRow(), rgba.width(), rgba.height(), false) {}

ScrollingCaptureFrameRows::ScrollingCaptureFrameRows(const std::uint8_t* bytes, std::int64_t stride, std::int64_t width,
                                                     std::int64_t height, bool swapRedAndBlue)
    : bytes_(bytes), stride_(stride), width_(width), height_(height), swapRedAndBlue_(swapRedAndBlue) {
    require(bytes != nullptr && width >= 1 && height >= 1 && stride >= width * 4, "frame rows hold whole pixels");
}

ScrollingCaptureFrameRows ScrollingCaptureFrameRows::bgra(const std::uint8_t* bytes, std::int64_t stride,
                                                          std::int64_t width, std::int64_t height) {
    return {bytes, stride, width, height, true};
}

ScrollingCapturePixelBuffer ScrollingCaptureFrameRows::rows(std::int64_t first, std::int64_t count) const {
    require(count >= 1 && first >= 0 && first <= height_ - count, "row range inside the frame");
    const std::int64_t rowBytes = width_ * 4;
    std::vector<std::uint8_t> rgba;
    // Reserved, not zeroed, and mapped ahead: every byte is written once, straight from the
    // frame, and a strip is fresh memory, whose first touch is what copying it costs most.
    rgba.reserve(static_cast<std::size_t>(scrollingCaptureByteCount(width_, count)));
    prefault(rgba.data(), rgba.capacity());
    for (std::int64_t y = first; y < first + count; ++y) {
        const std::uint8_t* source = bytes_ + y * stride_;
        rgba.insert(rgba.end(), source, source + rowBytes);
        if (!swapRedAndBlue_) {
            continue;
        }
        std::uint8_t* row = rgba.data() + rgba.size() - rowBytes;
        for (std::int64_t x = 0; x < rowBytes; x += 4) {
            std::swap(row[x], row[x + 2]);
        }
    }
    return ScrollingCapturePixelBuffer(width_, count, std::move(rgba));
}

std::int64_t ScrollingCaptureFrameRows::rowDifference(std::int64_t y, const std::uint8_t* rgba) const {
    require(y >= 0 && y < height_, "row inside the frame");
    const std::uint8_t* row = bytes_ + y * stride_;
    const int red = swapRedAndBlue_ ? 2 : 0;
    std::int64_t sum = 0;
    for (std::int64_t x = 0; x < width_ * 4; x += 4) {
        sum += std::abs(row[x + red] - rgba[x]) + std::abs(row[x + 1] - rgba[x + 1]) +
               std::abs(row[x + 2 - red] - rgba[x + 2]);
    }
    return sum;
}

ScrollingCapturePixelBuffer ScrollingCaptureFrameRows::registration(std::int64_t narrowWidth) const {
    const std::int64_t narrow = std::clamp<std::int64_t>(narrowWidth, 1, width_);
    const int red = swapRedAndBlue_ ? 2 : 0;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(scrollingCaptureByteCount(narrow, height_)));
    std::uint8_t* target = rgba.data();
    for (std::int64_t y = 0; y < height_; ++y) {
        const std::uint8_t* source = bytes_ + y * stride_;
        for (std::int64_t j = 0; j < narrow; ++j, target += 4) {
            const std::uint8_t* pixel = source + std::min(width_ * j / narrow, width_ - 1) * 4;
            target[0] = pixel[red];
            target[1] = pixel[1];
            target[2] = pixel[2 - red];
            target[3] = pixel[3];
        }
    }
    return ScrollingCapturePixelBuffer(narrow, height_, std::move(rgba));
}

} // namespace tavrilune
