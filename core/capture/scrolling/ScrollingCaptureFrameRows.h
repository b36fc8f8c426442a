#pragma once

#include <cstdint>
#include <vector>

#include "core/capture/scrolling/ScrollingCapturePixelBuffer.h"

namespace tavrilune {

// The rows of a captured frame, read where they lie. A commit keeps only a strip of each
// frame, so only the rows taken are converted to RGBA and copied, never the whole frame.
// A view: the bytes must outlive it.
class ScrollingCaptureFrameRows {
public:
    // The rows of an RGBA buffer as they are.
    ScrollingCaptureFrameRows(const ScrollingCapturePixelBuffer& rgba); // NOLINT(google-explicit-constructor)
    // Pixels of blue, green, red and alpha bytes, `stride` bytes from one row to the next.
    static ScrollingCaptureFrameRows bgra(const std::uint8_t* bytes, std::int64_t stride, std::int64_t width,
                                          std::int64_t height);

    std::int64_t width() const { return width_; }
    std::int64_t height() const { return height_; }

    // Rows first ... first + count − 1 as RGBA; a range outside the frame aborts.
    ScrollingCapturePixelBuffer rows(std::int64_t first, std::int64_t count) const;
    // The same rows (none for a count of 0) appended to `rgba`, rows as wide as this frame's.
    void appendRows(std::vector<std::uint8_t>& rgba, std::int64_t first, std::int64_t count) const;
    ScrollingCapturePixelBuffer bottomRows(std::int64_t count) const { return rows(height_ - count, count); }
    ScrollingCapturePixelBuffer all() const { return rows(0, height_); }
    // Whether any pixel of the `count` columns from `first` of row y differs from the same
    // columns of row otherY of `other` (as wide; this frame itself, or another) in a colour
    // channel by more than `tolerance`.
    bool differs(std::int64_t y, const ScrollingCaptureFrameRows& other, std::int64_t otherY, std::int64_t first,
                 std::int64_t count, std::uint8_t tolerance) const;
    // Whether row y shows the same colours as row otherY of `other` (as wide, in the same colour
    // order; alpha aside): then no columns of the two differ, whatever the tolerance.
    bool sameRow(std::int64_t y, const ScrollingCaptureFrameRows& other, std::int64_t otherY) const;
    // A quick key of row y's colours: rows that sameRow finds the same have the same key; rows
    // of equal keys may still differ.
    std::uint64_t rowKey(std::int64_t y) const;
    // The narrow, full-height buffer that registration and the row features compare: at most
    // `narrowWidth` columns, column j taken from source column ⌊width × j / narrow width⌋.
    ScrollingCapturePixelBuffer registration(std::int64_t narrowWidth) const;

private:
    ScrollingCaptureFrameRows(const std::uint8_t* bytes, std::int64_t stride, std::int64_t width, std::int64_t height,
                              bool swapRedAndBlue);

    const std::uint8_t* bytes_;
    std::int64_t stride_;
    std::int64_t width_;
    std::int64_t height_;
    bool swapRedAndBlue_;
};

} // namespace tavrilune
