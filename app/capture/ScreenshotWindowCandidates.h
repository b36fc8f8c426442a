#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/platform/WindowList.h"
#include "core/capture/ScreenshotSelectionGeometry.h"

namespace tavrilune {

// A window the user can pick with a click while selecting.
struct ScreenshotWindowCandidate {
    // The window's frame clipped to the captured screen, in desktop points.
    ScreenshotRect rect;
    // The owner; 0 when the window system could not tell (a remote client).
    std::int32_t processID = 0;

    friend bool operator==(const ScreenshotWindowCandidate&, const ScreenshotWindowCandidate&) = default;
};

// The ordinary windows of other processes that show at least 40 × 40 points and cover
// at least 1600 square points of the captured screen, front to back, clipped to it.
// A window whose owner is unknown stays a candidate: it is one the user sees, and it is
// never ours, since our own windows always name their process. No list gives none.
std::vector<ScreenshotWindowCandidate> collectWindowCandidates(
    const std::optional<std::vector<OnScreenWindow>>& windows, std::int32_t ownProcessID,
    const PanelScreenFrame& screenFrame);

} // namespace tavrilune
