#pragma once

#include <memory>

#include "core/capture/ScreenshotSelectionGeometry.h"

class QWindow;

namespace tavrilune {

// The small windows a recording puts around its region while the overlay is away: the
// HUD, the frame ring and the countdown, and before the start the record settings panel.
// Frames are in desktop points. Every window comes back shown; the controller owns it
// and closes it by dropping it. Main thread only.
class RecordingChrome {
public:
    virtual ~RecordingChrome() = default;

    // The recording HUD at `frame`, holding the keyboard: its keys go to the controller.
    virtual std::unique_ptr<QWindow> showRecordHUD(const ScreenshotRect& frame) = 0;
    // The accent ring filling `frame`, which takes no input.
    virtual std::unique_ptr<QWindow> showRegionFrame(const ScreenshotRect& frame) = 0;
    // The countdown number `value` at `frame`; `window`, when given, is one this made
    // before and is moved and shows the new number instead.
    virtual std::unique_ptr<QWindow> showCountdown(std::unique_ptr<QWindow> window, const ScreenshotRect& frame,
                                                   int value) = 0;
    // The record settings panel at `frame`, above `overlay`, holding the keyboard.
    virtual std::unique_ptr<QWindow> showRecordSettings(const ScreenshotRect& frame, QWindow* overlay) = 0;
    // How high the record settings content lays out at `width` for the controller's state.
    virtual double recordSettingsContentHeight(double width) = 0;
    // Returns once the window system has carried out every request made so far, so that
    // a window taken down is off the screen.
    virtual void sync() = 0;
};

} // namespace tavrilune
