#pragma once

#include <functional>
#include <optional>

#include "core/model/AppTheme.h"
#include "core/model/ClipboardRecord.h"
#include "core/model/PanelPlacement.h"

namespace tavrilune {

// What the dropdown's content tells the shell.
struct MenuBarDropdownCallbacks {
    // The user picked a record to paste.
    std::function<void(const ClipboardRecord&)> onPaste;
    std::function<void()> onOpenSettings;
    std::function<void()> onClose;
};

// The status item's compact history window, as the shell drives it. Main thread only.
class MenuBarDropdown {
public:
    virtual ~MenuBarDropdown() = default;

    // The window is on screen (also while it fades out).
    virtual bool isVisible() const = 0;
    virtual bool isAnimatingHide() const = 0;

    // Opens under the status item, whose frame (desktop space) the tray often does not
    // tell; without it the dropdown places itself.
    virtual void show(std::optional<PanelScreenFrame> statusItemFrame) = 0;
    // Opens at the pointer, on the screen that holds it.
    virtual void showAtCursor(PanelPoint mouseLocation) = 0;
    virtual void hide(bool animated) = 0;
    virtual void applyTheme(AppTheme theme) = 0;
    // Hosts the dropdown's view, which reports back through `callbacks`.
    virtual void setContent(MenuBarDropdownCallbacks callbacks) = 0;
};

} // namespace tavrilune
