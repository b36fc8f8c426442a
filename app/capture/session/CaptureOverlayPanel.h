#pragma once

#include <functional>
#include <optional>

#include "app/panels/framework/StandardEditKeys.h"
#include "app/platform/PanelScreen.h"
#include "core/model/PanelPlacement.h"

class QObject;
class QWindow;

namespace tavrilune {

// The full-screen window of a capture session. One window is kept warm between
// sessions; opening and closing it only shows and hides it. Main thread only.
class CaptureOverlayPanel {
public:
    virtual ~CaptureOverlayPanel() = default;

    // Covers the screen, builds the content anew, brings the window to the front and
    // gives it the keyboard, which it keeps while it shows: a window that maps meanwhile
    // gets no key, nor does any window beneath the frozen screen. The content of the last
    // session is deleted only once the event loop is back, since one of its controls may
    // be what ended that session.
    virtual void open(const PanelScreen& screen) = 0;
    // Builds the content anew (the session image changed).
    virtual void refreshContent() = 0;
    // Hides the window at once; its content is deleted once the event loop is back.
    virtual void close() = 0;
    // Calls `shown` once the window has next put a frame on the screen, in place of what an
    // earlier call asked for; closing first drops it. Work that can wait for the session to
    // show waits for it, so as not to hold up that frame.
    virtual void afterNextFrame(std::function<void()> shown) = 0;

    // Click-through: the window is unmapped, so that screen reads see the live screen.
    virtual void setClickThrough(bool clickThrough) = 0;
    virtual bool ignoresMouseEvents() const = 0;
    // Shown, raised and given the keyboard again after click-through.
    virtual void restore() = 0;
    // The window's level: above everything, or normal so that a dialog can cover it.
    // Lowered, it also lets go of the keyboard.
    virtual void setRaisedLevel(bool raised) = 0;
    // Lets go of the keyboard grab the window holds, so that another window of the
    // session can take the keyboard, until `takeKeyboard`; true when there was a grab to
    // let go.
    virtual bool suspendKeyboardGrab() = 0;
    // Takes the keyboard back once that other window has closed: through the window
    // manager, and by a grab of its own at once, so that no key meanwhile reaches the
    // window under the frozen screen.
    virtual void takeKeyboard() = 0;
    // The window a dialog of the session stays above; none before the first session.
    virtual QWindow* dialogParent() const = 0;

    // Hands the pointer events aimed at the window to `filter` (a Qt event filter) before
    // the content sees them, in this session's windows and the next ones; none stops it.
    virtual void setPointerFilter(QObject* filter) = 0;
    // Whether an event aimed at `target` is the panel's to handle: the panel's own window,
    // visible, with no modal window of the program in front.
    virtual bool accepts(const QObject* target) const = 0;
    // A text field of the content lies under the desktop point.
    virtual bool isOverTextInput(PanelPoint point) const = 0;
    // A popup of the content (the colour wheel) is open; closing it leaves the rest as it is.
    virtual bool hasOpenPopup() const = 0;
    virtual void closePopups() = 0;
    // A standard edit action on the content's focused field; false when nothing took it.
    virtual bool performStandardEdit(StandardEditKeys::Action action) = 0;
};

} // namespace tavrilune
