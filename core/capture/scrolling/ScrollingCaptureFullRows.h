#pragma once

#include <cstdint>
#include <vector>

#include "core/capture/scrolling/ScrollingCaptureFrameRows.h"

namespace tavrilune {

// How a new frame fits the trusted frame at one offset (row 0 of the frame on trusted row
// `offset`), by its full rows.
struct ScrollingCaptureFit {
    std::int64_t offset = 0;
    // The mean colour difference over every pixel of the overlap; once it was sure to reach
    // the ceiling asked for, anything at or above it. 255 where nothing overlaps.
    double error = 255;
    // For each stretch of columns, whether every row of the overlap shows it alike in both
    // frames; empty when the comparison stopped early.
    std::vector<bool> alikeStretches;
};

// The full rows of the last trusted frame and of a new frame, which decide where the narrow
// row features cannot: between placements that look alike but for a few glyphs. A view: the
// rows must outlive it.
class ScrollingCaptureFullRows {
public:
    // `trusted` holds the trusted frame's RGBA rows top to bottom, as wide as `next` (null for
    // a row no longer kept); the first comparedRows rows of both frames are compared, so a
    // fixed footer is left out.
    ScrollingCaptureFullRows(std::vector<const std::uint8_t*> trusted, const ScrollingCaptureFrameRows& next,
                             std::int64_t comparedRows);

    // Compares the overlap at `offset` row by row, until the mean difference is sure to
    // reach `ceiling`.
    ScrollingCaptureFit fit(std::int64_t offset, double ceiling) const;

    // For each fit, how many rows of its overlap show something that occurs once: a row, not
    // of one colour, that neither frame shows again at any of `periods` rows away (the
    // distances between placements that look alike, where a page repeats itself). Only the
    // stretches of columns the fit found alike on every row count: a scroll bar's thumb or a
    // caret moves with the view, not with the content. A fit that stopped early has none;
    // counting stops at `enough`.
    std::vector<std::int64_t> anchorRows(const std::vector<ScrollingCaptureFit>& fits,
                                         const std::vector<std::int64_t>& periods, std::int64_t enough) const;

private:
    // What one row of next shows along the periods, the same whichever fit asks.
    enum class Repeats : std::uint8_t { unknown, blank, inNext, notInNext, notInNextNorCompared };

    Repeats repeatsInNext(std::int64_t row, const std::vector<std::int64_t>& periods,
                          const std::vector<bool>& stretches) const;
    bool repeatsInTrusted(std::int64_t trustedRow, const std::vector<std::int64_t>& periods,
                          const std::vector<bool>& stretches, bool& compared) const;

    std::vector<const std::uint8_t*> trusted_;
    const ScrollingCaptureFrameRows& next_;
    std::int64_t comparedRows_;
};

} // namespace tavrilune
