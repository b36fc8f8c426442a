#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/platform/WindowList.h"

namespace tavrilune {

// The windows a test lists, front to back, and the window its hit test finds.
class FakeWindowList final : public WindowList {
public:
    std::optional<std::vector<OnScreenWindow>> windows = std::vector<OnScreenWindow>{};
    std::optional<std::uint32_t> windowUnderPoint;
    // Every point the hit test was asked about.
    std::vector<PanelPoint> hitTests;

    std::optional<std::vector<OnScreenWindow>> onScreenWindows() override { return windows; }
    std::optional<std::uint32_t> windowAt(PanelPoint point) override {
        hitTests.push_back(point);
        return windowUnderPoint;
    }
};

} // namespace tavrilune
