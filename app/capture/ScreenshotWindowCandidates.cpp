#include "app/capture/ScreenshotWindowCandidates.h"

#include <cmath>

namespace tavrilune {

namespace {

constexpr double kMinimumSide = 40;
constexpr double kMinimumVisibleArea = 1600;

ScreenshotRect rectOf(const PanelScreenFrame& frame) {
    return ScreenshotRect{frame.x, frame.y, frame.width, frame.height};
}

} // namespace

std::vector<ScreenshotWindowCandidate> collectWindowCandidates(
    const std::optional<std::vector<OnScreenWindow>>& windows, std::int32_t ownProcessID,
    const PanelScreenFrame& screenFrame) {
    std::vector<ScreenshotWindowCandidate> result;
    if (!windows) {
        return result;
    }
    const ScreenshotRect screen = rectOf(screenFrame);
    for (const OnScreenWindow& window : *windows) {
        if (window.processIdentifier == ownProcessID && ownProcessID != 0) {
            continue;
        }
        if (!window.isOrdinary || window.frame.width < kMinimumSide || window.frame.height < kMinimumSide) {
            continue;
        }
        const auto visible = screen.intersection(rectOf(window.frame));
        if (!visible || std::abs(visible->width * visible->height) < kMinimumVisibleArea) {
            continue;
        }
        result.push_back(ScreenshotWindowCandidate{*visible, window.processIdentifier});
    }
    return result;
}

} // namespace tavrilune
