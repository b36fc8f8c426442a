#include "core/capture/scrolling/ScrollingCapturePolicy.h"

#include <algorithm>
#include <cmath>

#include "core/support/SaturatingMath.h"

namespace tavrilune {

namespace {

// The product, snapped to the whole number it misses only by rounding.
double shareOf(double fraction, std::int64_t rows) {
    const double product = fraction * static_cast<double>(rows);
    const double whole = std::round(product);
    if (std::abs(product - whole) <= 1e-9 * std::max(1.0, std::abs(product))) {
        return whole;
    }
    return product;
}

} // namespace

std::int64_t ScrollingCapturePolicy::ceilingOfShare(double fraction, std::int64_t rows) {
    return SaturatingMath::toInt64(std::ceil(shareOf(fraction, rows)));
}

std::int64_t ScrollingCapturePolicy::floorOfShare(double fraction, std::int64_t rows) {
    return SaturatingMath::toInt64(std::floor(shareOf(fraction, rows)));
}

} // namespace tavrilune
