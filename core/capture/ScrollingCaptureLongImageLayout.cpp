#include "core/capture/ScrollingCaptureLongImageLayout.h"

#include <algorithm>

namespace tavrilune::ScrollingCaptureLongImageLayout {

namespace {

constexpr double kWidthShare = 0.88;
constexpr double kHeightShare = 0.72;
constexpr double kMinimumSide = 80;

} // namespace

ScreenshotRect selection(std::int64_t pixelWidth, std::int64_t pixelHeight, const ScreenshotRect& screenFrame) {
    const double aspect = static_cast<double>(pixelHeight) / std::max(static_cast<double>(pixelWidth), 1.0);
    double width = screenFrame.width * kWidthShare;
    double height = width * aspect;
    if (screenFrame.height * kHeightShare < height) {
        height = screenFrame.height * kHeightShare;
        width = height / std::max(aspect, 0.0001);
    }
    width = std::max(width, kMinimumSide);
    height = std::max(height, kMinimumSide);
    return {screenFrame.midX() - width / 2, screenFrame.midY() - height / 2, width, height};
}

} // namespace tavrilune::ScrollingCaptureLongImageLayout
