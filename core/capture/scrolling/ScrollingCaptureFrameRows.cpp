#include "core/capture/scrolling/ScrollingCaptureFrameRows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/capture/scrolling/ScrollingCapturePrecondition.h"

namespace tavrilune {

namespace {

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
    require(count >= 1, "row range inside the frame");
    std::vector<std::uint8_t> rgba;
    // Reserved, not zeroed: every byte is written once, straight from the frame.
    scrollingCaptureReserve(rgba, scrollingCaptureByteCount(width_, count));
    appendRows(rgba, first, count);
    return ScrollingCapturePixelBuffer(width_, count, std::move(rgba));
}

void ScrollingCaptureFrameRows::appendRows(std::vector<std::uint8_t>& rgba, std::int64_t first,
                                           std::int64_t count) const {
    require(count >= 0 && first >= 0 && first <= height_ - count, "row range inside the frame");
    const std::int64_t rowBytes = width_ * 4;
    const std::size_t added = static_cast<std::size_t>(count * rowBytes);
    // Room not yet written is most often fresh memory, whose first touch is what copying
    // the rows costs most.
    if (rgba.capacity() - rgba.size() >= added) {
        scrollingCapturePrefault(rgba, added);
    }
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

bool ScrollingCaptureFrameRows::sameRow(std::int64_t y, const ScrollingCaptureFrameRows& other,
                                        std::int64_t otherY) const {
    require(y >= 0 && y < height_ && otherY >= 0 && otherY < other.height_, "rows inside the frames");
    if (width_ != other.width_ || swapRedAndBlue_ != other.swapRedAndBlue_) {
        return false;
    }
    const std::uint8_t* row = bytes_ + y * stride_;
    const std::uint8_t* otherRow = other.bytes_ + otherY * other.stride_;
    std::int64_t x = 0;
#if defined(__SSE2__)
    const __m128i colours = _mm_set1_epi32(0x00FFFFFF);
    // Rows that differ mostly do so early: the answer is looked at every few pixels.
    for (; x + 16 <= width_; x += 16) {
        __m128i apart = _mm_setzero_si128();
        for (std::int64_t part = 0; part < 64; part += 16) {
            apart = _mm_or_si128(
                apart, _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x * 4 + part)),
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(otherRow + x * 4 + part))));
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(apart, colours), _mm_setzero_si128())) != 0xFFFF) {
            return false;
        }
    }
#endif
    for (; x < width_; ++x) {
        if (std::memcmp(row + x * 4, otherRow + x * 4, 3) != 0) {
            return false;
        }
    }
    return true;
}

std::uint64_t ScrollingCaptureFrameRows::rowKey(std::int64_t y) const {
    require(y >= 0 && y < height_, "row inside the frame");
    const std::uint8_t* row = bytes_ + y * stride_;
    std::int64_t x = 0;
    // Running sums and sums of them, lane by lane: every row of a frame is keyed once, so
    // this must cost about as little as reading it.
    std::uint32_t sums[4] = {};
    std::uint32_t weighted[4] = {};
#if defined(__SSE2__)
    const __m128i colours = _mm_set1_epi32(0x00FFFFFF);
    const auto pixels = [&](std::int64_t at) {
        return _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + at * 4)), colours);
    };
    // Two chains of sums, over alternate runs of four pixels, so that neither waits on the
    // other; the second is folded in turned, so that it weighs otherwise.
    __m128i sum = _mm_setzero_si128();
    __m128i weight = _mm_setzero_si128();
    __m128i sum2 = _mm_setzero_si128();
    __m128i weight2 = _mm_setzero_si128();
    for (; x + 8 <= width_; x += 8) {
        sum = _mm_add_epi32(sum, pixels(x));
        sum2 = _mm_add_epi32(sum2, pixels(x + 4));
        weight = _mm_add_epi32(weight, sum);
        weight2 = _mm_add_epi32(weight2, sum2);
    }
    for (; x + 4 <= width_; x += 4) {
        sum = _mm_add_epi32(sum, pixels(x));
        weight = _mm_add_epi32(weight, sum);
    }
    sum = _mm_xor_si128(sum, _mm_shuffle_epi32(sum2, 0x1B));
    weight = _mm_xor_si128(weight, _mm_shuffle_epi32(weight2, 0x1B));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums), sum);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(weighted), weight);
#endif
    std::uint64_t key = static_cast<std::uint64_t>(swapRedAndBlue_);
    for (int lane = 0; lane < 4; ++lane) {
        key = key * 0x100000001B3ULL ^ sums[lane];
        key = key * 0x100000001B3ULL ^ weighted[lane];
    }
    for (; x < width_; ++x) {
        for (int channel = 0; channel < 3; ++channel) {
            key = key * 0x100000001B3ULL ^ row[x * 4 + channel];
        }
    }
    return key;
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
