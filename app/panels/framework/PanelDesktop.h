#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/platform/PanelScreen.h"
#include "app/platform/PanelWindowSystem.h"
#include "app/platform/QtScreens.h"
#include "core/model/PanelPlacement.h"

class QRect;
class QScreen;
class QWindow;

namespace tavrilune {

// The screens, the pointer and the application's modal state, in the desktop space.
class PanelDesktop {
public:
    virtual ~PanelDesktop() = default;
    // In the system's order.
    virtual std::vector<PanelScreen> screens() const = 0;
    // The primary screen, if any.
    virtual std::optional<PanelScreen> mainScreen() const = 0;
    virtual PanelPoint pointerLocation() const = 0;
    // A pointer position the window system reported in device pixels.
    virtual PanelPoint pointerLocation(PanelWindowSystem::PixelPoint devicePixel) const = 0;
    // A modal window of this program is up.
    virtual bool hasModalWindow() const = 0;
    // One of this program's windows holds the keyboard.
    virtual bool isApplicationActive() const = 0;
    // The program's window that holds the keyboard, if any.
    virtual QWindow* keyWindow() const = 0;
    // That window for a log line: its class name without namespace, then its title in
    // parentheses, as "PanelWindow(设置)"; "none" without one.
    virtual std::string keyWindowDescription() const = 0;
};

// Qt rectangles in the desktop space and back, through the one converter, with the
// primary screen Qt knows at the moment of the call.
namespace QtDesktopSpace {
PanelScreenFrame frame(const QRect& windowSystemRect);
// Rounded to whole logical pixels.
QRect windowSystemRect(const PanelScreenFrame& frame);
} // namespace QtDesktopSpace

// The desktop as Qt sees it.
class QtPanelDesktop final : public PanelDesktop {
public:
    static std::uintptr_t screenId(const QScreen* screen) { return QtScreens::screenId(screen); }

    std::vector<PanelScreen> screens() const override;
    std::optional<PanelScreen> mainScreen() const override;
    PanelPoint pointerLocation() const override;
    PanelPoint pointerLocation(PanelWindowSystem::PixelPoint devicePixel) const override;
    bool hasModalWindow() const override;
    bool isApplicationActive() const override;
    QWindow* keyWindow() const override;
    std::string keyWindowDescription() const override;
};

} // namespace tavrilune
