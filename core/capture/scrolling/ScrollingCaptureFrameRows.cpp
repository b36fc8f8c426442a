#include "core/capture/scrolling/ScrollingCaptureFrameRows.h"

#include <algorithm>
#include <vector>

#include "core/capture/scrolling/ScrollingCapturePrecondition.h"

namespace tavrilune {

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
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(scrollingCaptureByteCount(width_, count)));
    std::uint8_t* target = rgba.data();
    for (std::int64_t y = first; y < first + count; ++y, target += rowBytes) {
        const std::uint8_t* source = bytes_ + y * stride_;
        if (!swapRedAndBlue_) {
            std::copy_n(source, rowBytes, target);
            continue;
        }
        for (std::int64_t x = 0; x < rowBytes; x += 4) {
            target[x] = source[x + 2];
            target[x + 1] = source[x + 1];
            target[x + 2] = source[x];
            target[x + 3] = source[x + 3];
        }
    }
    return ScrollingCapturePixelBuffer(width_, count, std::move(rgba));
}

} // namespace tavrilune
