#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <string_view>

#include <QObject>

#include "app/platform/KeySynthesizer.h"
#include "app/platform/linux/XcbSupport.h"

namespace tavrilune {

// Types the paste shortcut with XTEST on a connection of its own: Ctrl+V, or
// Ctrl+Shift+V in a terminal emulator (told by its WM_CLASS), with the key that types
// "v" in the current keyboard mapping. Modifier keys the user still holds (say those of
// the hot key that asked for the paste) are released first and pressed again after, so
// the target sees exactly the shortcut. Trusted means the X server offers XTEST.
class X11KeySynthesizer final : public KeySynthesizer {
public:
    X11KeySynthesizer();

    bool isTrusted() override;
    void postPaste(const RunningApplication& target) override;

    // Whether a WM_CLASS instance or class names a terminal emulator, which pastes with
    // Ctrl+Shift+V because Ctrl+V belongs to the program running in it.
    static bool isTerminalEmulator(std::string_view windowClass);

private:
    bool isTerminalWindow(xcb_window_t window);
    // A key of the hot key that asked for the paste keeps the keyboard grabbed for us
    // while it is down: the strokes wait, on the event loop, until it is up or until
    // `deadline`.
    void typePaste(xcb_window_t target, std::chrono::steady_clock::time_point deadline);

    XcbSupport::Connection connection_;
    xcb_window_t root_ = XCB_NONE;
    // Owns the pending wait for released keys; a synthesiser that goes cancels it.
    QObject timerContext_;
};

} // namespace tavrilune
