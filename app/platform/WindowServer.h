#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tavrilune {

// An application as the paste path and the capture source see it: on X11 one top-level
// window, since activating and pasting go to a window and one process (a terminal
// server, a browser) may own many.
struct RunningApplication {
    // The window; the identity of the application.
    std::uint32_t window = 0;
    // 0 when the window does not say.
    std::int32_t processIdentifier = 0;
    // The desktop-file id, else the window class.
    std::optional<std::string> bundleIdentifier;
    // The name a user knows it by.
    std::optional<std::string> localizedName;

    friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

// Keeps a registration for activation notifications; destroying it unregisters, also
// from inside a notification.
class ActivationObservation {
public:
    virtual ~ActivationObservation() = default;
};

// The desktop's windows as the clipboard engine needs them. Main thread only.
class WindowServer {
public:
    virtual ~WindowServer() = default;

    // The application whose window is active, if any.
    virtual std::optional<RunningApplication> frontmostApplication() = 0;

    // True once the application's window is gone.
    virtual bool isTerminated(const RunningApplication& application) = 0;
    // The application of one window; nothing when the window is gone.
    virtual std::optional<RunningApplication> application(std::uint32_t window) = 0;

    // Asks the desktop to activate the application; false when it cannot be asked (the
    // window is gone). Activation itself arrives later, as a notification.
    virtual bool activate(const RunningApplication& application) = 0;

    // Calls `handler` for every application that becomes active, each time in a
    // main-thread call of its own, until the observation is destroyed.
    virtual std::unique_ptr<ActivationObservation> observeActivations(
        std::function<void(const RunningApplication&)> handler) = 0;

    // When the user input being handled now arrived, in seconds of the monotonic clock,
    // if it is a key press or a left-button press or release; nothing while any other key
    // or button event, or a timer, is handled.
    virtual std::optional<double> currentInputEventTime() = 0;
};

} // namespace tavrilune
