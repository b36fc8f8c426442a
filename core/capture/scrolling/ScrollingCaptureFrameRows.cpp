#include "core/capture/scrolling/ScrollingCaptureFrameRows.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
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

// Σ |Δred| + |Δgreen| + |Δblue| over `count` pixels of two rows, the first of which has red
// and blue swapped when `swapped`. Placing a frame among look-alikes compares whole frames
// several times over, so four pixels go at a time where the processor can.
template <bool swapped>
std::int64_t difference(const std::uint8_t* row, const std::uint8_t* rgba, std::int64_t count) {
    std::int64_t sum = 0;
    std::int64_t x = 0;
#if defined(__SSE2__)
    const __m128i colours = _mm_set1_epi32(0x00FFFFFF);
    __m128i sums = _mm_setzero_si128();
    for (; x + 4 <= count; x += 4) {
        __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x * 4));
        if constexpr (swapped) {
            pixels = _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(pixels, 16), _mm_set1_epi32(0xFF)),
                                               _mm_and_si128(pixels, _mm_set1_epi32(0xFF00))),
                                  _mm_and_si128(_mm_slli_epi32(pixels, 16), _mm_set1_epi32(0xFF0000)));
        } else {
            pixels = _mm_and_si128(pixels, colours);
        }
        const __m128i others = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rgba + x * 4)), colours);
        sums = _mm_add_epi64(sums, _mm_sad_epu8(pixels, others));
    }
    sum = _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums));
#endif
    constexpr int red = swapped ? 2 : 0;
    for (; x < count; ++x) {
        const std::uint8_t* a = row + x * 4;
        const std::uint8_t* b = rgba + x * 4;
        sum += std::abs(a[red] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2 - red] - b[2]);
    }
    return sum;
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

std::int64_t ScrollingCaptureFrameRows::rowDifference(std::int64_t y, const std::uint8_t* rgba, std::int64_t first,
                                                      std::int64_t count) const {
    require(y >= 0 && y < height_, "row inside the frame");
    require(first >= 0 && count >= 0 && first <= width_ - count, "columns inside the frame");
    const std::uint8_t* row = bytes_ + y * stride_ + first * 4;
    return swapRedAndBlue_ ? difference<true>(row, rgba + first * 4, count)
                           : difference<false>(row, rgba + first * 4, count);
}

std::int64_t ScrollingCaptureFrameRows::rowDifference(std::int64_t y, std::int64_t otherY, std::int64_t first,
                                                      std::int64_t count) const {
    require(y >= 0 && y < height_ && otherY >= 0 && otherY < height_, "rows inside the frame");
    require(first >= 0 && count >= 0 && first <= width_ - count, "columns inside the frame");
    // Both rows keep the frame's byte order, so the colour channels line up as they are.
    return difference<false>(bytes_ + y * stride_ + first * 4, bytes_ + otherY * stride_ + first * 4, count);
}

std::int64_t ScrollingCaptureFrameRows::variation(std::int64_t y, std::int64_t first, std::int64_t count) const {
    require(y >= 0 && y < height_, "row inside the frame");
    require(first >= 0 && count >= 1 && first <= width_ - count, "columns inside the frame");
    const std::uint8_t* pixels = bytes_ + y * stride_ + first * 4;
    return difference<false>(pixels + 4, pixels, count - 1);
}

std::int64_t scrollingCaptureRgbaDifference(const std::uint8_t* a, const std::uint8_t* b, std::int64_t first,
                                            std::int64_t count) {
    return difference<false>(a + first * 4, b + first * 4, count);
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
