#include "core/capture/scrolling/ScrollingCaptureRowFeatures.h"

#include <algorithm>
#include <cmath>

#include "core/capture/scrolling/ScrollingCaptureDiff.h"
#include "core/capture/scrolling/ScrollingCapturePrecondition.h"

namespace tavrilune {

namespace {

double luminance(const std::uint8_t* pixel) { return 0.299 * pixel[0] + 0.587 * pixel[1] + 0.114 * pixel[2]; }

// The byte offsets, within a row, of the sampled pixels of each band.
std::vector<std::vector<std::int64_t>> sampledColumns(std::int64_t width, std::int64_t bands) {
    std::vector<std::vector<std::int64_t>> columns(static_cast<std::size_t>(bands));
    const std::int64_t bandWidth = std::max<std::int64_t>(1, width / bands);
    for (std::int64_t b = 0; b < bands; ++b) {
        const std::int64_t start = b * bandWidth;
        // The last band takes every column left over; past the width a band has none.
        const std::int64_t end = b == bands - 1 ? width : std::min(start + bandWidth, width);
        const std::int64_t span = end - start;
        const std::int64_t step = span > 7 ? span / 8 : 1;
        for (std::int64_t x = start; x < end; x += step) {
            columns[static_cast<std::size_t>(b)].push_back(x * 4);
        }
    }
    return columns;
}

} // namespace

ScrollingCaptureRowFeatures ScrollingCaptureRowFeatures::make(const ScrollingCapturePixelBuffer& buffer,
                                                              std::int64_t requestedBands) {
    const std::int64_t bands = std::max<std::int64_t>(2, requestedBands);
    const std::int64_t height = buffer.height();
    std::int64_t valueCount = 0;
    ScrollingCapturePrecondition::require(!__builtin_mul_overflow(height, bands, &valueCount),
                                          "row feature count fits 64 bits");
    ScrollingCaptureRowFeatures features{
        .height = height,
        .bands = bands,
        .values = std::vector<double>(static_cast<std::size_t>(valueCount), 0.0),
        .weights = std::vector<double>(static_cast<std::size_t>(height), 0.0),
    };
    const auto columns = sampledColumns(buffer.width(), bands);
    for (std::int64_t y = 0; y < height; ++y) {
        const std::uint8_t* row = buffer.row(y);
        double* values = features.values.data() + y * bands;
        double sum = 0;
        double sumOfSquares = 0;
        std::int64_t samples = 0;
        for (std::int64_t b = 0; b < bands; ++b) {
            const auto& band = columns[static_cast<std::size_t>(b)];
            if (band.empty()) {
                continue;
            }
            double bandSum = 0;
            for (const std::int64_t offset : band) {
                const double l = luminance(row + offset);
                bandSum += l;
                sumOfSquares += l * l;
            }
            sum += bandSum;
            samples += static_cast<std::int64_t>(band.size());
            values[b] = bandSum / static_cast<double>(band.size());
        }
        if (samples > 1) {
            const double n = static_cast<double>(samples);
            const double mean = sum / n;
            const double variance = sumOfSquares / n - mean * mean;
            features.weights[static_cast<std::size_t>(y)] = variance < 0 ? 0 : std::min(variance / 400, 1.0);
        }
    }
    return features;
}

std::int64_t ScrollingCaptureRowFeatures::completeRows() const {
    if (bands < 1) {
        return 0;
    }
    const auto stored =
        static_cast<std::int64_t>(std::min(values.size() / static_cast<std::size_t>(bands), weights.size()));
    return std::clamp<std::int64_t>(height, 0, stored);
}

double ScrollingCaptureRowFeatures::meanError(const ScrollingCaptureRowFeatures& other, std::int64_t shift,
                                              std::int64_t length) const {
    if (bands != other.bands || shift < 0 || length < 1 || completeRows() - length < shift ||
        other.completeRows() < length) {
        return kUnmeasurable;
    }
    double total = 0;
    double weightSum = 0;
    for (std::int64_t i = 0; i < length; ++i) {
        const std::int64_t y = shift + i;
        const double weight = scrollingCaptureRowPairWeight(weights[static_cast<std::size_t>(y)],
                                                            other.weights[static_cast<std::size_t>(i)]);
        const double* a = values.data() + y * bands;
        const double* b = other.values.data() + i * bands;
        for (std::int64_t band = 0; band < bands; ++band) {
            total += weight * std::abs(a[band] - b[band]);
            weightSum += weight;
        }
    }
    return weightSum > 0 ? total / weightSum : kUnmeasurable;
}

} // namespace tavrilune
