#include "core/capture/scrolling/ScrollingCaptureDiff.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "core/capture/scrolling/ScrollingCapturePolicy.h"
#include "core/capture/scrolling/ScrollingCaptureRowFeatures.h"

namespace tavrilune {

namespace {

bool sameSize(const ScrollingCapturePixelBuffer& a, const ScrollingCapturePixelBuffer& b) {
    return a.width() == b.width() && a.height() == b.height();
}

std::int64_t colourDifference(const std::uint8_t* a, const std::uint8_t* b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

double rowDifference(const ScrollingCapturePixelBuffer& a, const ScrollingCapturePixelBuffer& b, std::int64_t y) {
    const std::uint8_t* rowA = a.row(y);
    const std::uint8_t* rowB = b.row(y);
    std::int64_t sum = 0;
    for (std::int64_t offset = 0; offset < a.bytesPerRow(); offset += 4) {
        sum += colourDifference(rowA + offset, rowB + offset);
    }
    return static_cast<double>(sum) / static_cast<double>(3 * a.width());
}

// The widest red, green or blue range over the given bottom rows.
int widestChannelRange(const ScrollingCapturePixelBuffer& buffer, std::int64_t bottomRows) {
    std::array<int, 3> lowest{255, 255, 255};
    std::array<int, 3> highest{0, 0, 0};
    for (std::int64_t y = buffer.height() - bottomRows; y < buffer.height(); ++y) {
        const std::uint8_t* row = buffer.row(y);
        for (std::int64_t offset = 0; offset < buffer.bytesPerRow(); offset += 4) {
            for (std::size_t channel = 0; channel < 3; ++channel) {
                lowest[channel] = std::min<int>(lowest[channel], row[offset + static_cast<std::int64_t>(channel)]);
                highest[channel] = std::max<int>(highest[channel], row[offset + static_cast<std::int64_t>(channel)]);
            }
        }
    }
    int widest = 0;
    for (std::size_t channel = 0; channel < 3; ++channel) {
        widest = std::max(widest, highest[channel] - lowest[channel]);
    }
    return widest;
}

} // namespace

double ScrollingCaptureDiff::meanAbsDiff(const ScrollingCapturePixelBuffer& a, const ScrollingCapturePixelBuffer& b,
                                         std::int64_t sampleStride) {
    if (a.width() < 1 || a.height() < 1 || !sameSize(a, b)) {
        return kUnmeasurable;
    }
    const std::int64_t stride = std::max<std::int64_t>(1, sampleStride);
    std::int64_t sum = 0;
    std::int64_t count = 0;
    for (std::int64_t y = 0; y < a.height(); y += stride) {
        const std::uint8_t* rowA = a.row(y);
        const std::uint8_t* rowB = b.row(y);
        for (std::int64_t x = 0; x < a.width(); x += stride) {
            sum += colourDifference(rowA + x * 4, rowB + x * 4);
            count += 3;
        }
        // A stride past the remaining rows would overflow the row index.
        if (a.height() - y <= stride) {
            break;
        }
    }
    return count > 0 ? static_cast<double>(sum) / static_cast<double>(count) : kUnmeasurable;
}

bool ScrollingCaptureDiff::areNearlyIdentical(const ScrollingCapturePixelBuffer& a,
                                              const ScrollingCapturePixelBuffer& b, double threshold) {
    if (!sameSize(a, b)) {
        return false;
    }
    const auto featuresA = ScrollingCaptureRowFeatures::make(a, ScrollingCapturePolicy::featureBandCount);
    const auto featuresB = ScrollingCaptureRowFeatures::make(b, ScrollingCapturePolicy::featureBandCount);
    return featuresA.meanError(featuresB, 0, a.height()) <= threshold;
}

std::int64_t ScrollingCaptureDiff::stationaryBottomRowCount(const ScrollingCapturePixelBuffer& earlier,
                                                            const ScrollingCapturePixelBuffer& later,
                                                            double maximumFraction, double rowErrorThreshold,
                                                            std::int64_t minimumRows) {
    if (!sameSize(earlier, later)) {
        return 0;
    }
    const std::int64_t height = earlier.height();
    const std::int64_t limit =
        std::clamp<std::int64_t>(ScrollingCapturePolicy::floorOfShare(maximumFraction, height), 0, height);
    if (limit < minimumRows) {
        return 0;
    }
    std::int64_t count = 0;
    while (count < limit && rowDifference(earlier, later, height - 1 - count) <= rowErrorThreshold) {
        ++count;
    }
    if (count < minimumRows || count == 0) {
        return 0;
    }
    if (widestChannelRange(earlier, count) < 12) {
        return 0;
    }
    return count;
}

} // namespace tavrilune
