#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/capture/scrolling/ScrollingCaptureAlignment.h"
#include "core/capture/scrolling/ScrollingCapturePixelBuffer.h"
#include "core/capture/scrolling/ScrollingCaptureRowFeatures.h"

namespace tavrilune {

class ScrollingCaptureFullRows;

// What `ScrollingCaptureOverlap::confirm` found.
struct ScrollingCaptureConfirmation {
    // The placement to take; unmatched for a frame that nothing places.
    ScrollingCaptureAlignment alignment = ScrollingCaptureAlignment::unmatched();
    // Where placements look too much alike for the row features to tell apart: their
    // offsets (row 0 of next on row `offset` of the canvas), for the full rows to decide.
    std::vector<std::int64_t> lookAlikes;
};

} // namespace tavrilune

// Places a new frame against a reference (the canvas) from row features alone: the same
// picture, inside it, extending it down or up by some rows, or nowhere trustworthy. Every
// vertical offset is searched coarse to fine with a weighted row error capped per row, so a
// caret or an animation cannot outweigh a long good overlap; an ambiguous best match is
// refused unless it lies near the offset where nothing moved.
namespace tavrilune::ScrollingCaptureOverlap {

// canvasHeight and nextHeight are normally the feature sets' heights. Never fails: every
// dead end answers unmatched.
ScrollingCaptureAlignment alignFeatures(const ScrollingCaptureRowFeatures& canvas,
                                        const ScrollingCaptureRowFeatures& next, std::int64_t canvasHeight,
                                        std::int64_t nextHeight, double maxFeatureError, double minNovelFraction,
                                        double maxNovelFraction, double minPeakMargin, double minOverlapFraction);

// Checks a placement of next on the canvas (two frames of one height, of which the top
// comparedRows are compared: a fixed footer is left out) that registration or the search
// above proposed, against every offset over its whole overlap. Registration picks among
// look-alike lines by the largest overlap, and the search may step over the true offset, so
// a proposal can sit a few lines off. The best basin must stand clear of every other by its
// own error and the peak margin. Answers the proposal when it lies in the best basin, the
// best placement when it stands clear elsewhere, and unmatched where nothing fits: a frame
// is placed only where its content says, whatever it would take. Where other basins fit so
// well that they may differ only in a few glyphs, it names them all, for the full rows.
ScrollingCaptureConfirmation confirm(const ScrollingCaptureRowFeatures& canvas, const ScrollingCaptureRowFeatures& next,
                                     std::int64_t comparedRows, const ScrollingCaptureAlignment& proposed);

// Decides among the look-alike placements that `confirm` named by the full rows. Of those
// that fit as well as the best (their mean colour difference within the best's own and a
// little more), the one stands whose rows that occur once fall into place: rows that neither
// frame shows again at the distances between the look-alikes, such as those through the
// digits of a marker line on a page that repeats every few lines. It needs a few such rows, and
// twice as many as any other placement far from it; otherwise it answers unmatched, as a
// page that repeats with nothing unique in the overlap gives no place to trust.
ScrollingCaptureAlignment settle(const std::vector<std::int64_t>& lookAlikes, std::int64_t comparedRows,
                                 const ScrollingCaptureAlignment& proposed, const ScrollingCaptureFullRows& rows);

// unmatched for unequal widths or a buffer below 9 rows; otherwise alignFeatures of their
// 8-band features.
ScrollingCaptureAlignment align(const ScrollingCapturePixelBuffer& canvas, const ScrollingCapturePixelBuffer& next,
                                double maxFeatureError, double minNovelFraction, double maxNovelFraction,
                                double minPeakMargin, double minOverlapFraction);

// align with the policy's limits.
ScrollingCaptureAlignment pairwiseAlignment(const ScrollingCapturePixelBuffer& previous,
                                            const ScrollingCapturePixelBuffer& next);

// The new rows when next continues previous downwards.
std::optional<std::int64_t> bestDownwardScrollDelta(const ScrollingCapturePixelBuffer& previous,
                                                    const ScrollingCapturePixelBuffer& next);

// Nearest-pixel scaling to targetWidth (at least 8), keeping the aspect ratio; a buffer no
// wider than that comes back unchanged.
ScrollingCapturePixelBuffer downsample(const ScrollingCapturePixelBuffer& buffer, std::int64_t targetWidth);

} // namespace tavrilune::ScrollingCaptureOverlap
