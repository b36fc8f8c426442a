#include "core/capture/ScreenshotPinPolicy.h"

#include <algorithm>
#include <cmath>

#include "core/support/SaturatingMath.h"

namespace tavrilune::ScreenshotPinPolicy {

namespace {

constexpr double kZoomRate = 0.012;
constexpr double kSmallestScroll = 0.01;
constexpr double kSmallestZoomChange = 0.0005;
constexpr double kAngleUnitsPerNotch = 120;
constexpr double kPointsPerNotch = 8;

double atLeastMinimum(double side) { return side >= minimumSide ? side : minimumSide; }

} // namespace

PinSize displaySize(double width, double height) { return {atLeastMinimum(width), atLeastMinimum(height)}; }

std::optional<std::size_t> screenIndex(std::span<const PanelScreenFrame> frames, PanelPoint anchor,
                                       std::optional<std::size_t> mainIndex) {
    for (std::size_t index = 0; index < frames.size(); ++index) {
        if (frames[index].contains(anchor)) {
            return index;
        }
    }
    if (mainIndex && *mainIndex < frames.size()) {
        return mainIndex;
    }
    if (!frames.empty()) {
        return 0;
    }
    return std::nullopt;
}

std::int64_t targetPixelSize(double longestSide, double backingScale) {
    return SaturatingMath::rounded(longestSide * backingScale);
}

std::int64_t imageCost(std::int64_t pixelWidth, std::int64_t pixelHeight) {
    return SaturatingMath::multiply(
        SaturatingMath::multiply(std::max<std::int64_t>(pixelWidth, 1), std::max<std::int64_t>(pixelHeight, 1)), 4);
}

bool admits(std::int64_t openPins, std::int64_t totalCost, std::int64_t cost) {
    if (openPins >= maximumPinCount) {
        return false;
    }
    return SaturatingMath::add(totalCost, cost) <= maximumImageCost;
}

PanelPoint corner(PanelPoint anchor, PinSize size, const std::optional<PanelScreenFrame>& visibleFrame) {
    PanelPoint result{anchor.x - size.width / 2, anchor.y - size.height / 2};
    if (!visibleFrame) {
        return result;
    }
    // min over max, not a clamp: a pin larger than the frame keeps its top-right edge in.
    result.x = std::min(std::max(result.x, visibleFrame->minX()), visibleFrame->maxX() - size.width);
    result.y = std::min(std::max(result.y, visibleFrame->minY()), visibleFrame->maxY() - size.height);
    return result;
}

PanelScreenFrame windowFrame(PanelPoint imageCorner, PinSize imageSize) {
    return {imageCorner.x - shadowPad, imageCorner.y - shadowPad, imageSize.width + 2 * shadowPad,
            imageSize.height + 2 * shadowPad};
}

double scrollDelta(double pixelDeltaY, double angleDeltaY) {
    if (pixelDeltaY != 0) {
        return pixelDeltaY;
    }
    return angleDeltaY / kAngleUnitsPerNotch * kPointsPerNotch;
}

std::optional<double> zoomAfterScroll(double zoom, double dy, bool inverted) {
    if (!(std::abs(dy) > kSmallestScroll)) {
        return std::nullopt;
    }
    const double s = inverted ? dy : -dy;
    const double next = SaturatingMath::clamped(zoom * std::exp(kZoomRate * s), minimumZoom, maximumZoom);
    if (std::abs(next - zoom) > kSmallestZoomChange) {
        return next;
    }
    return zoom;
}

PanelPoint zoomLayoutOrigin(PanelPoint center, PinSize size, const std::optional<PanelScreenFrame>& visibleFrame) {
    PanelPoint origin{center.x - size.width / 2, center.y - size.height / 2};
    if (!visibleFrame) {
        return origin;
    }
    origin.x = std::min(visibleFrame->maxX() - zoomVisibleMargin,
                        std::max(origin.x, visibleFrame->minX() + zoomVisibleMargin - size.width));
    origin.y = std::min(visibleFrame->maxY() - zoomVisibleMargin,
                        std::max(origin.y, visibleFrame->minY() + zoomVisibleMargin - size.height));
    return origin;
}

} // namespace tavrilune::ScreenshotPinPolicy
