#pragma once

#include <xcb/xcb.h>

#include <functional>
#include <memory>
#include <optional>

#include <QTimer>

#include "app/platform/KeySynthesizer.h"
#include "app/platform/linux/X11PasteShortcut.h"
#include "app/platform/linux/XcbSupport.h"
#include "core/support/Clock.h"

namespace tavrilune {

// Types the paste shortcut with XTEST on a connection of its own: the keys the target's
// WM_CLASS calls for (Ctrl+V, or a terminal emulator's own), with the key that types
// "v" in the current keyboard mapping; nothing into a window that binds no such keys. Modifier keys the user still
// holds (say those of the hot key that asked for the paste) are released first and pressed again after, so the target
// sees exactly the shortcut. Nothing is typed unless the keyboard focus is on the target (or inside it) at that moment.
// Trusted means the X server offers XTEST. The wait for released keys and for the focus ends by the given clock's
// monotonic time.
class X11KeySynthesizer final : public KeySynthesizer {
public:
    explicit X11KeySynthesizer(std::shared_ptr<const Clock> clock);

    bool isTrusted() override;
    void postPaste(const RunningApplication& target, std::function<void(KeyStrokeOutcome)> completion) override;
    void cancelPendingPaste() override;

private:
    struct Pending {
        xcb_window_t target = XCB_NONE;
        double deadline = 0;
        std::function<void(KeyStrokeOutcome)> completion;
    };

    PasteShortcut pasteShortcutOf(xcb_window_t window);
    // A key of the hot key that asked for the paste keeps the keyboard grabbed for us
    // while it is down, and a target put in front takes the focus a moment later: the
    // strokes wait, on the event loop, until the key is up and the focus is somewhere,
    // or until the pending paste's deadline.
    void attempt();
    void finish(KeyStrokeOutcome outcome);

    std::shared_ptr<const Clock> clock_;
    XcbSupport::Connection connection_;
    xcb_window_t root_ = XCB_NONE;
    xcb_atom_t supportingCheckAtom_ = XCB_NONE;
    std::optional<Pending> pending_;
    // The next look at the keyboard while a pending paste waits for released keys.
    QTimer retry_;
};

} // namespace tavrilune
