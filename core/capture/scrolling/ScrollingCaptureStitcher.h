#pragma once

#include <cstdint>
#include <vector>

#include "core/capture/scrolling/ScrollingCapturePixelBuffer.h"
#include "core/capture/scrolling/ScrollingCaptureStitchError.h"

namespace tavrilune {

// A joined long image and how it came about.
struct ScrollingCaptureStitchResult {
    ScrollingCapturePixelBuffer image;
    // Content was cut off at the height limit.
    bool truncated = false;
    // Parts or frames that contributed rows.
    std::int64_t stripCountUsed = 0;
    // Frames that stitchVertical dropped; always 0 from assembleTrustedParts.
    std::int64_t stripsSkipped = 0;

    friend bool operator==(const ScrollingCaptureStitchResult&, const ScrollingCaptureStitchResult&) = default;
};

// Row operations of the scrolling capture. Every function copies whole rows into a new
// buffer of the same width and keeps alpha. Row counts that leave no row, a limit below 1
// and stacking buffers of unequal widths are programming errors and abort.
namespace ScrollingCaptureStitcher {

// Rows from startRow clamped into the buffer, at most rowCount (≥ 1) of them.
ScrollingCapturePixelBuffer extractRows(const ScrollingCapturePixelBuffer& buffer, std::int64_t startRow,
                                        std::int64_t rowCount);
// The first or last rowCount rows, the count clamped to the height; it must leave a row.
ScrollingCapturePixelBuffer extractTopRows(const ScrollingCapturePixelBuffer& buffer, std::int64_t rowCount);
ScrollingCapturePixelBuffer extractBottomRows(const ScrollingCapturePixelBuffer& buffer, std::int64_t rowCount);
// At most maxHeight top rows.
ScrollingCapturePixelBuffer cropHeight(const ScrollingCapturePixelBuffer& buffer, std::int64_t maxHeight);
// The bottom height rows of a taller buffer, otherwise the buffer.
ScrollingCapturePixelBuffer canvasTail(const ScrollingCapturePixelBuffer& buffer, std::int64_t height);
// top's rows followed by bottom's. Seams are hard cuts: feather changes nothing.
ScrollingCapturePixelBuffer concatenateVertical(const ScrollingCapturePixelBuffer& top,
                                                const ScrollingCapturePixelBuffer& bottom, bool feather);

// Stacks parts whose rows were already chosen, top to bottom, up to maxOutputHeight rows.
// The parts are taken by value so the caller can move them in: the output is reserved once
// and filled row block by row block, so at most the parts and one output are alive.
// Throws emptyInput or widthMismatch.
ScrollingCaptureStitchResult assembleTrustedParts(std::vector<ScrollingCapturePixelBuffer> parts,
                                                  std::int64_t maxOutputHeight);

// Stitches whole overlapping frames in capture order, placing each by its row features
// against the last placed frame (or the whole image built so far), whichever way the view
// scrolled. Throws emptyInput or widthMismatch.
ScrollingCaptureStitchResult stitchVertical(const std::vector<ScrollingCapturePixelBuffer>& frames,
                                            std::int64_t maxOutputHeight);

} // namespace ScrollingCaptureStitcher

} // namespace tavrilune
