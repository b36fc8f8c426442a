#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/capture/scrolling/ScrollingCaptureAlignment.h"
#include "core/capture/scrolling/ScrollingCapturePixelBuffer.h"
#include "core/capture/scrolling/ScrollingCaptureRowFeatures.h"
#include "core/capture/scrolling/TranslationalRegistrar.h"

namespace tavrilune {

class ScrollingCaptureFullRows;

// Where the full rows placed a frame.
struct ScrollingCaptureSettlement {
    ScrollingCaptureAlignment alignment = ScrollingCaptureAlignment::unmatched();
    // The bottom rows of a footer not yet found that changed between the frames; 0 for none.
    std::int64_t footerRows = 0;
    // The rows last taken that the trusted frame showed before they were drawn; 0 for none.
    std::int64_t staleRows = 0;
};

// What `ScrollingCaptureOverlap::confirm` found.
struct ScrollingCaptureConfirmation {
    // The placement the row features find; unmatched for a frame that nothing places, or
    // that they cannot place among look-alikes.
    ScrollingCaptureAlignment alignment = ScrollingCaptureAlignment::unmatched();
    // The placements for the full rows to decide among, the best first (row 0 of next on row
    // `offset` of the canvas): the best and the proposal, and where placements look too much
    // alike for the features to tell apart, every one that fits; empty where nothing fits.
    std::vector<std::int64_t> candidates;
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
// own error and the peak margin; then it answers the proposal when it lies in the best
// basin, else the best placement. Where other basins fit so well that they may differ only
// in a few glyphs, it answers unmatched and names them all; where nothing fits, unmatched
// alone. The full rows have the last word (`settle`).
ScrollingCaptureConfirmation confirm(const ScrollingCaptureRowFeatures& canvas, const ScrollingCaptureRowFeatures& next,
                                     std::int64_t comparedRows, const ScrollingCaptureAlignment& proposed);

// Decides among the placements that `confirm` named by the full rows. A screen shows rows
// that scrolled exactly as it showed them, so the placement whose overlap differs least,
// pixel by pixel, stands once what does not scroll is set aside (a view's border, a scroll
// bar or an overlay indicator) and a handful of rows that changed in place (a caret, an
// animated block), where the content contradicts every other placement: lines that differ
// only in a few glyphs do, in those glyphs' rows. Where another placement fits as well
// (lines all alike, a page that repeats with nothing unique in the overlap), it answers
// unmatched. None where no placement repeats the trusted rows exactly: frames that are not
// exact copies (a moving picture over much of the region) are left to the features. The
// proposal stands for its offset where the full rows place the frame there. After a gap
// (`afterGap`) the frame may lie further from the trusted one than the search reaches.
std::optional<ScrollingCaptureSettlement> settle(const std::vector<std::int64_t>& candidates,
                                                 const ScrollingCaptureAlignment& proposed,
                                                 const ScrollingCaptureFullRows& rows, bool afterGap = false);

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
// The same for a run of a buffer's rows, read in place.
ScrollingCapturePixelBuffer downsample(const ScrollingCaptureRows& rows, std::int64_t targetWidth);

} // namespace tavrilune::ScrollingCaptureOverlap
