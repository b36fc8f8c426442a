#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/platform/WindowList.h"
#include "app/platform/WindowServer.h"

namespace tavrilune {

// Finds the application under the point where a card was dropped, to paste into it:
// first the frontmost ordinary window of another program on the window list that holds
// the point and is visible enough, then the window system's own hit test. This
// program's windows never count. Main thread only.
class ClotheslineDropResolver {
public:
    // Windows fainter than this are passed over: the user cannot see them.
    static constexpr double minimumOpacity = 0.1;

    ClotheslineDropResolver(WindowList& windows, WindowServer& server, std::int32_t ownProcess,
                            std::optional<std::string> ownBundleIdentifier);

    // `point` is in the desktop space.
    std::optional<RunningApplication> application(PanelPoint point);
    std::optional<RunningApplication> applicationFromWindowList(PanelPoint point);
    std::optional<RunningApplication> applicationFromHitTest(PanelPoint point);

private:
    // The window's application, when it is alive and not this program.
    std::optional<RunningApplication> otherApplication(std::uint32_t window);

    WindowList& windows_;
    WindowServer& server_;
    std::int32_t ownProcess_;
    std::optional<std::string> ownBundleIdentifier_;
};

} // namespace tavrilune
