#pragma once

#include <cstdint>
#include <optional>

#include "core/capture/scrolling/ScrollingCaptureAlignment.h"
#include "core/capture/scrolling/ScrollingCapturePixelBuffer.h"
#include "core/capture/scrolling/ScrollingCaptureRowFeatures.h"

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
