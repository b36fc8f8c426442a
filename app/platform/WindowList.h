#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/model/PanelPlacement.h"

namespace tavrilune {

// One top-level window on screen as the window list reports it.
struct OnScreenWindow {
    std::uint32_t window = 0;
    // 0 when unknown: a remote client that does not say.
    std::int32_t processIdentifier = 0;
    // An ordinary application window (a dialog counts); docks, the desktop, menus and
    // windows kept above the others do not.
    bool isOrdinary = true;
    // In the desktop space: the window with the window manager's title bar and borders.
    PanelScreenFrame frame;
    // How opaque the window asks to be drawn, 0 to 1.
    double opacity = 1;

    friend bool operator==(const OnScreenWindow&, const OnScreenWindow&) = default;
};

// The windows on screen, front to back. Main thread only.
class WindowList {
public:
    virtual ~WindowList() = default;
    // Nothing when the window system cannot say.
    virtual std::optional<std::vector<OnScreenWindow>> onScreenWindows() = 0;
    // The application window a press at `point` (desktop space) would reach, as the
    // window system itself finds it; nothing over the bare desktop or when it cannot say.
    virtual std::optional<std::uint32_t> windowAt(PanelPoint point) = 0;
};

} // namespace tavrilune
