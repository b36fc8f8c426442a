#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include <QAbstractNativeEventFilter>
#include <QObject>

#include "app/platform/GlobalHotKeyBackend.h"

namespace tavrilune {

// Global hot keys as passive key grabs on the root window of the application's own X
// connection. Each combination is grabbed once for every lock state (none, Caps Lock,
// Num Lock, both), since X matches modifiers exactly; a grab another client holds fails
// the whole combination at once with the X error code. Presses reach the program
// through a native event filter and are handed on in a queued main-thread call; a held
// key counts once however often the server repeats it. The filter lets every event
// pass, so the program's other filters see a hot key's press as the input it is. Without an X connection hot keys
// are unavailable and everything else goes on.
class XcbGlobalHotKeyBackend final : public GlobalHotKeyBackend, private QAbstractNativeEventFilter {
public:
    // Uses the X connection of the running QGuiApplication when it runs on xcb.
    XcbGlobalHotKeyBackend();
    // Releases every grab still held.
    ~XcbGlobalHotKeyBackend() override;
    XcbGlobalHotKeyBackend(const XcbGlobalHotKeyBackend&) = delete;
    XcbGlobalHotKeyBackend& operator=(const XcbGlobalHotKeyBackend&) = delete;

    int installHandler(std::function<void(std::uint32_t id)> onPressed) override;
    RegisterResult registerHotKey(const HotKey& hotKey, std::uint32_t id) override;
    void unregisterHotKey(Registration registration) override;

    // Server time of the last key press or release seen, 0 before any; window
    // activation after a hot key needs it to be let through focus-stealing prevention.
    xcb_timestamp_t lastKeyEventTime() const { return lastKeyEventTime_; }

    // A press that one of our windows received because it holds the keyboard in an active
    // grab, during which no passive grab fires: when it matches a registration it is
    // handed on as that hot key's press, like the grabs' own. True when it matched. Qt
    // hands a window its key events later than this filter sees them, so whether the
    // press started a hold is told by its server time: only the press the filter saw
    // start it is handed on, never a repeat that reaches the window after the release.
    bool deliverGrabbedPress(xcb_keycode_t keycode, std::uint16_t state, xcb_timestamp_t time);

private:
    struct Grab {
        xcb_keycode_t keycode = 0;
        std::uint16_t modifiers = 0;
        std::uint32_t id = 0;
    };

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    void handleKeyPress(const xcb_key_press_event_t& event);
    void handleKeyRelease(const xcb_key_release_event_t& event);
    const Grab* matching(xcb_keycode_t keycode, std::uint16_t state) const;
    void dispatch(std::uint32_t id);
    std::vector<std::uint16_t> lockVariants(std::uint16_t modifiers) const;
    void ungrab(const Grab& grab);

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    std::uint16_t numLockMask_ = 0;
    bool installed_ = false;
    std::function<void(std::uint32_t)> onPressed_;
    std::map<Registration, Grab> grabs_;
    Registration nextRegistration_ = 1;
    // Grabbed keys pressed and not yet released: further presses are the server's
    // autorepeat.
    std::set<xcb_keycode_t> keysDown_;
    // For each grabbed key held down on one of our windows, the server time of the press
    // that started the hold, until a window hands that press on.
    std::map<xcb_keycode_t, xcb_timestamp_t> holdStarts_;
    xcb_timestamp_t lastKeyEventTime_ = 0;
    // Owns the queued press calls, so that none runs after the backend is gone.
    QObject dispatchContext_;
};

} // namespace tavrilune
