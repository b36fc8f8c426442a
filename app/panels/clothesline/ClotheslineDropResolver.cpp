#include "app/panels/clothesline/ClotheslineDropResolver.h"

#include <utility>

namespace tavrilune {

ClotheslineDropResolver::ClotheslineDropResolver(WindowList& windows, WindowServer& server, std::int32_t ownProcess,
                                                 std::optional<std::string> ownBundleIdentifier)
    : windows_(windows),
      server_(server),
      ownProcess_(ownProcess),
      ownBundleIdentifier_(std::move(ownBundleIdentifier)) {}

std::optional<RunningApplication> ClotheslineDropResolver::application(PanelPoint point) {
    if (auto found = applicationFromWindowList(point)) {
        return found;
    }
    return applicationFromHitTest(point);
}

std::optional<RunningApplication> ClotheslineDropResolver::applicationFromWindowList(PanelPoint point) {
    const std::optional<std::vector<OnScreenWindow>> list = windows_.onScreenWindows();
    if (!list) {
        return std::nullopt;
    }
    for (const OnScreenWindow& window : *list) {
        if (window.processIdentifier == 0 || window.processIdentifier == ownProcess_ || !window.isOrdinary ||
            !window.frame.contains(point) || window.opacity < minimumOpacity) {
            continue;
        }
        if (auto found = otherApplication(window.window)) {
            return found;
        }
    }
    return std::nullopt;
}

std::optional<RunningApplication> ClotheslineDropResolver::applicationFromHitTest(PanelPoint point) {
    const std::optional<std::uint32_t> window = windows_.windowAt(point);
    if (!window) {
        return std::nullopt;
    }
    std::optional<RunningApplication> found = otherApplication(*window);
    if (found && found->processIdentifier == ownProcess_) {
        return std::nullopt;
    }
    return found;
}

std::optional<RunningApplication> ClotheslineDropResolver::otherApplication(std::uint32_t window) {
    std::optional<RunningApplication> found = server_.application(window);
    if (!found || server_.isTerminated(*found) || found->bundleIdentifier == ownBundleIdentifier_) {
        return std::nullopt;
    }
    return found;
}

} // namespace tavrilune
