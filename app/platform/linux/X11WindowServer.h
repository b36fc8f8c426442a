#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractNativeEventFilter>
#include <QSocketNotifier>

#include "app/platform/WindowServer.h"
#include "app/platform/linux/DesktopEntries.h"
#include "app/platform/linux/XcbSupport.h"
#include "core/support/Clock.h"

namespace tavrilune {

// The desktop's windows through EWMH. The frontmost application is the window in the
// root window's _NET_ACTIVE_WINDOW; its identity is its desktop-file id
// (_GTK_APPLICATION_ID, _KDE_NET_WM_DESKTOP_FILE) or else its WM_CLASS class, and its
// name the Name of that desktop file (Simplified Chinese first) or else the class; the
// desktop files are read once, on a thread of their own, as the server is made. A
// window of this process (_NET_WM_PID) carries this program's own identity. Activation
// is asked for with a _NET_ACTIVE_WINDOW client message, as a pager would, with the time
// of the last user input this program saw; changes of the active window are announced
// from the root window's PropertyNotify events on a connection of its own. The input
// being handled is the last key or button event of this program's windows or hot keys,
// until the next one or until a timer fires. Main thread only; needs the running
// QGuiApplication on xcb for the input times.
class X11WindowServer final : public WindowServer, private QAbstractNativeEventFilter {
public:
    X11WindowServer(std::optional<std::string> ownBundleIdentifier, std::shared_ptr<const Clock> clock,
                    DesktopEntryIndex::Reading desktopEntries =
                        DesktopEntryIndex::readInBackground(DesktopEntries::xdgDataDirectories()));
    ~X11WindowServer() override;
    X11WindowServer(const X11WindowServer&) = delete;
    X11WindowServer& operator=(const X11WindowServer&) = delete;

    bool isConnected() const { return connection_ != nullptr; }
    // Waits until the desktop entries are read; until then windows are named by their
    // class. For tests.
    void awaitDesktopEntries() const { desktopEntries_.wait(); }

    std::optional<RunningApplication> frontmostApplication() override;
    bool isTerminated(const RunningApplication& application) override;
    bool activate(const RunningApplication& application) override;
    std::unique_ptr<ActivationObservation> observeActivations(
        std::function<void(const RunningApplication&)> handler) override;
    std::optional<double> currentInputEventTime() override;

    std::optional<RunningApplication> application(std::uint32_t window) override;

    using Observers = std::map<std::uint64_t, std::shared_ptr<std::function<void(const RunningApplication&)>>>;

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    void noteInputExtensionEvent(const xcb_ge_generic_event_t& event);
    // A key press or a left-button press or release is input a paste may start from;
    // any other key or button event is not, and ends the one before it once what was
    // read with it has been handled.
    void noteInput(std::optional<xcb_timestamp_t> time, bool canStartPaste);
    void dispatchEvents();
    void scheduleDispatch();
    std::optional<xcb_window_t> activeWindow();
    // The Name of the identity's desktop entry, from the entries read at construction;
    // nothing until those are in.
    std::optional<std::string> displayName(const std::string& identifier);

    std::optional<std::string> ownBundleIdentifier_;
    std::shared_ptr<const Clock> clock_;
    DesktopEntryIndex::Reading desktopEntries_;
    XcbSupport::Connection connection_;
    xcb_window_t root_ = XCB_NONE;
    xcb_atom_t activeWindowAtom_ = XCB_NONE;
    xcb_atom_t pidAtom_ = XCB_NONE;
    xcb_atom_t gtkApplicationIDAtom_ = XCB_NONE;
    xcb_atom_t kdeDesktopFileAtom_ = XCB_NONE;
    std::unique_ptr<QSocketNotifier> notifier_;
    // Forgets the last input whenever a timer fires; the late endings of inputs run in
    // its queued calls.
    std::unique_ptr<QObject> timerWatch_;
    bool dispatchScheduled_ = false;

    std::shared_ptr<Observers> observers_;
    std::uint64_t nextObserver_ = 1;
    std::map<std::string, std::optional<std::string>> displayNames_;

    static constexpr std::uint32_t kLeftButton = 1;
    std::uint8_t inputOpcode_ = 0;
    // When the last key or button event this program's windows or hot keys received
    // arrived, if it was one a paste may start from and no timer has fired since.
    std::optional<double> lastInputAt_;
    // Counts the events that set or end the input being handled, so that a late ending
    // never ends a newer input.
    std::uint64_t inputGeneration_ = 0;
    xcb_timestamp_t lastUserTime_ = XCB_CURRENT_TIME;
};

} // namespace tavrilune
