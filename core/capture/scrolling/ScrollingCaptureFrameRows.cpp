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

// Whether any of `count` pixels of two rows differs in a colour channel by more than
// `tolerance`; the first row has red and blue swapped when `swapped`. Placing a frame compares
// the whole overlap at several offsets, so sixteen bytes go at a time where the processor can.
template <bool swapped>
bool differsBeyond(const std::uint8_t* row, const std::uint8_t* rgba, std::int64_t count, std::uint8_t tolerance) {
    std::int64_t x = 0;
#if defined(__SSE2__)
    const __m128i colours = _mm_set1_epi32(0x00FFFFFF);
    const __m128i limit = _mm_set1_epi8(static_cast<char>(tolerance));
    __m128i beyond = _mm_setzero_si128();
    for (; x + 4 <= count; x += 4) {
        __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x * 4));
        if constexpr (swapped) {
            pixels = _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(pixels, 16), _mm_set1_epi32(0xFF)),
                                               _mm_and_si128(pixels, _mm_set1_epi32(0xFF00))),
                                  _mm_and_si128(_mm_slli_epi32(pixels, 16), _mm_set1_epi32(0xFF0000)));
        }
        const __m128i others = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgba + x * 4));
        const __m128i apart = _mm_or_si128(_mm_subs_epu8(pixels, others), _mm_subs_epu8(others, pixels));
        beyond = _mm_or_si128(beyond, _mm_and_si128(_mm_subs_epu8(apart, limit), colours));
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(beyond, _mm_setzero_si128())) != 0xFFFF) {
        return true;
    }
#endif
    constexpr int red = swapped ? 2 : 0;
    for (; x < count; ++x) {
        const std::uint8_t* a = row + x * 4;
        const std::uint8_t* b = rgba + x * 4;
        if (std::abs(a[red] - b[0]) > tolerance || std::abs(a[1] - b[1]) > tolerance ||
            std::abs(a[2 - red] - b[2]) > tolerance) {
            return true;
        }
    }
    return false;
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

bool ScrollingCaptureFrameRows::differs(std::int64_t y, const ScrollingCaptureFrameRows& other, std::int64_t otherY,
                                        std::int64_t first, std::int64_t count, std::uint8_t tolerance) const {
    require(y >= 0 && y < height_ && otherY >= 0 && otherY < other.height_, "rows inside the frames");
    require(first >= 0 && count >= 0 && first <= width_ - count && first <= other.width_ - count,
            "columns inside the frames");
    const std::uint8_t* row = bytes_ + y * stride_ + first * 4;
    const std::uint8_t* otherRow = other.bytes_ + otherY * other.stride_ + first * 4;
    if (swapRedAndBlue_ == other.swapRedAndBlue_) {
        return differsBeyond<false>(row, otherRow, count, tolerance);
    }
    return swapRedAndBlue_ ? differsBeyond<true>(row, otherRow, count, tolerance)
                           : differsBeyond<true>(otherRow, row, count, tolerance);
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
