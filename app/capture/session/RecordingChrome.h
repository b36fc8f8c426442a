#pragma once

#include <memory>

#include "core/capture/ScreenshotSelectionGeometry.h"

class QObject;
class QWindow;

namespace tavrilune {

// The small windows a recording or a scrolling capture puts around its region while the
// overlay is away: the HUD, the frame ring and the countdown, the record settings panel
// before a recording starts, and a scrolling capture's stitch preview. Frames are in
// desktop points. Every window comes back shown; the controller owns it
// and closes it by handing it to `takeDown`. Main thread only.
class RecordingChrome {
public:
    virtual ~RecordingChrome() = default;

    // The recording HUD at `frame`, whose keys go to the controller. It leaves the focus
    // with the window being recorded and takes Space and Escape until a click lands on
    // another window (a click on the HUD takes them back), as a focused HUD would.
    virtual std::unique_ptr<QWindow> showRecordHUD(const ScreenshotRect& frame) = 0;
    // The scrolling-capture HUD at `frame`, holding the keyboard: its keys go to the
    // controller.
    virtual std::unique_ptr<QWindow> showScrollingHUD(const ScreenshotRect& frame) = 0;
    // The empty stitch-preview panel at `frame`: above the others, never focused, taking
    // no input, so that scrolls and clicks reach the window beneath.
    virtual std::unique_ptr<QWindow> showScrollPreview(const ScreenshotRect& frame) = 0;
    // The preview's content, shown in `panel` (one showScrollPreview made) at its size;
    // dropping it takes it out again.
    virtual std::unique_ptr<QObject> hostScrollPreview(QWindow& panel) = 0;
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
    // Takes a window this made off the screen at once and lets it go once the event loop
    // is back: a control of that very window may be the one ending it (a QML object
    // deleted under its own running handler takes the program down).
    virtual void takeDown(std::unique_ptr<QWindow> window) = 0;
    // Returns once the window system has carried out every request made so far, so that
    // a window taken down is off the screen.
    virtual void sync() = 0;
};

} // namespace tavrilune
