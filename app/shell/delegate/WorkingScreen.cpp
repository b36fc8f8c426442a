#include "app/shell/delegate/WorkingScreen.h"

namespace tavrilune::WorkingScreen {

bool belongsTo(const OnScreenWindow& window, const RunningApplication& application) {
    if (application.processIdentifier != 0) {
        return window.processIdentifier == application.processIdentifier;
    }
    return window.window == application.window;
}

std::optional<std::uintptr_t> screen(const std::optional<RunningApplication>& application,
                                     const std::optional<std::vector<OnScreenWindow>>& windows,
                                     const std::vector<PanelScreen>& screens) {
    if (!application || !windows || screens.empty()) {
        return std::nullopt;
    }
    for (const OnScreenWindow& window : *windows) {
        if (!belongsTo(window, *application) || !window.isOrdinary || window.frame.width <= 0 ||
            window.frame.height <= 0) {
            continue;
        }
        // Only the frontmost qualifying window decides, even when it lies on no screen.
        std::optional<std::uintptr_t> best;
        double bestArea = 0;
        for (const PanelScreen& candidate : screens) {
            const double area = candidate.frame.intersectionArea(window.frame);
            if (area > bestArea) {
                bestArea = area;
                best = candidate.id;
            }
        }
        return best;
    }
    return std::nullopt;
}

} // namespace tavrilune::WorkingScreen
