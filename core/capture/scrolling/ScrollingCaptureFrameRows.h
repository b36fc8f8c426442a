#pragma once

#include <cstdint>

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
    ScrollingCapturePixelBuffer bottomRows(std::int64_t count) const { return rows(height_ - count, count); }
    ScrollingCapturePixelBuffer all() const { return rows(0, height_); }
    // Σ |Δred| + |Δgreen| + |Δblue| between row y and a row of RGBA pixels as wide.
    std::int64_t rowDifference(std::int64_t y, const std::uint8_t* rgba) const {
        return rowDifference(y, rgba, 0, width_);
    }
    // The same over `count` columns from `first`, the RGBA row read at those columns too.
    std::int64_t rowDifference(std::int64_t y, const std::uint8_t* rgba, std::int64_t first, std::int64_t count) const;
    // The same between rows y and otherY of this frame.
    std::int64_t rowDifference(std::int64_t y, std::int64_t otherY, std::int64_t first, std::int64_t count) const;
    // Σ |Δred| + |Δgreen| + |Δblue| from pixel to pixel over the `count` pixels from column
    // `first` of row y: 0 for a run of one colour.
    std::int64_t variation(std::int64_t y, std::int64_t first, std::int64_t count) const;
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

// Σ |Δred| + |Δgreen| + |Δblue| over `count` columns from `first` of two rows of RGBA pixels.
std::int64_t scrollingCaptureRgbaDifference(const std::uint8_t* a, const std::uint8_t* b, std::int64_t first,
                                            std::int64_t count);

} // namespace tavrilune
