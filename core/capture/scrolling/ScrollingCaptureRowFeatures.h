#pragma once

#include <cstdint>
#include <vector>

#include "core/capture/scrolling/ScrollingCapturePixelBuffer.h"

namespace tavrilune {

// A compact description of every row of an image: the mean luminance of a few vertical
// bands and a texture weight, so that comparing two images costs a few values per row
// instead of every pixel.
struct ScrollingCaptureRowFeatures {
    std::int64_t height = 0;
    // Bands per row, at least 2.
    std::int64_t bands = 2;
    // height × bands mean luminances (0...255); band b of row y at y × bands + b.
    std::vector<double> values;
    // height texture weights, 0 for a flat row up to 1 for a luminance deviation of 20 or more.
    std::vector<double> weights;

    // Bands below 2 become 2. Each band samples at most 15 columns, so the cost grows with
    // the height and the band count, not with the width.
    static ScrollingCaptureRowFeatures make(const ScrollingCapturePixelBuffer& buffer, std::int64_t bands);

    // The weighted mean band difference between rows shift ... shift + length − 1 of this
    // set and rows 0 ... length − 1 of other; 255 when the comparison cannot be made
    // (different band counts, a negative shift, no rows, or a range past either set).
    double meanError(const ScrollingCaptureRowFeatures& other, std::int64_t shift, std::int64_t length) const;

    // The rows whose values and weight are all present; a hand-built set may claim more.
    std::int64_t completeRows() const;

    friend bool operator==(const ScrollingCaptureRowFeatures&, const ScrollingCaptureRowFeatures&) = default;
};

// The weight a pair of rows carries in a comparison: a flat row still counts 0.15 of a
// textured one, so plain background cannot be matched for free.
inline double scrollingCaptureRowPairWeight(double a, double b) { return (a > b ? a : b) * 0.85 + 0.15; }

} // namespace tavrilune
