#pragma once

#include <cstdint>

#include "core/capture/scrolling/ScrollingCapturePixelBuffer.h"

namespace tavrilune {

// What a comparison of frames that cannot be made gives on the 0...255 scale of 8-bit
// channels, so that it never passes a threshold.
inline constexpr double kUnmeasurable = 255;

} // namespace tavrilune

// Whole-image differences on the 0...255 scale of 8-bit channels. A comparison that cannot
// be made gives kUnmeasurable.
namespace tavrilune::ScrollingCaptureDiff {

// Mean |Δred| + |Δgreen| + |Δblue| per channel over every stride-th pixel of every
// stride-th row (a stride below 1 samples every pixel); 255 for buffers of unequal size.
double meanAbsDiff(const ScrollingCapturePixelBuffer& a, const ScrollingCapturePixelBuffer& b,
                   std::int64_t sampleStride);

// Whether the 8-band row features of equally sized buffers differ by at most threshold.
bool areNearlyIdentical(const ScrollingCapturePixelBuffer& a, const ScrollingCapturePixelBuffer& b, double threshold);

// The height of a band at the bottom of two frames of one region that stayed in place
// while the content above it scrolled (a status bar, toolbar or footer): the bottom rows,
// at most ⌊maximumFraction × height⌋, whose mean colour difference is at most
// rowErrorThreshold, counted up to the first row that moved. 0 when fewer than minimumRows
// stayed, when the frames differ in size, or when the band is nearly one colour in the
// earlier frame: plain background below the content is no footer.
std::int64_t stationaryBottomRowCount(const ScrollingCapturePixelBuffer& earlier,
                                      const ScrollingCapturePixelBuffer& later, double maximumFraction,
                                      double rowErrorThreshold, std::int64_t minimumRows);

} // namespace tavrilune::ScrollingCaptureDiff
