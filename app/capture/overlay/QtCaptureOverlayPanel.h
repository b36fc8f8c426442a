#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QPointF>
#include <QPointer>

#include "app/capture/session/CaptureOverlayPanel.h"
#include "app/platform/PanelWindowSystem.h"
#include "app/platform/Scheduler.h"

class QQmlComponent;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace tavrilune {

class ScreenshotCaptureController;

// The overlay as one frameless, opaque full-screen Qt Quick window kept above the
// others. The window and its compiled content stay warm between sessions; each session
// gets a new root item, so nothing of the last view carries over. When the program gives
// memory back the hidden window goes (a hidden window never draws again, so the scene of
// the last session, the frozen screen's picture with it, and its backing store would stay
// until the next session) and the next session makes it anew.
class QtCaptureOverlayPanel final : public CaptureOverlayPanel {
public:
    QtCaptureOverlayPanel(std::shared_ptr<PanelWindowSystem> windowSystem, std::shared_ptr<Scheduler> scheduler);
    ~QtCaptureOverlayPanel() override;

    // The controller the content shows; set once before the first session.
    void setController(ScreenshotCaptureController* controller);

    // Whether a control at a point of the window takes the pointer itself: a text field,
    // or a popup floating over the content (the colour wheel).
    static bool takesPointer(const QQuickWindow& window, QPointF point);

    // Told the overlay's window each time the server has mapped it, and none each time
    // it is unmapped (closed, made click-through or torn down), so that windows which
    // must stay above the focused full-screen overlay can follow it.
    using MappingObserver = std::function<void(std::optional<PanelWindowSystem::NativeWindow>)>;
    void setMappingObserver(MappingObserver observer);

    // While the window holds the keyboard in an active grab the global hot keys' passive
    // grabs do not fire, so their presses reach the window instead. Each press the session
    // leaves is offered here (the X key code, modifier state and server time); a dispatch
    // that answers true took it as a hot key, and the content never sees it.
    using HotKeyDispatch = std::function<bool(std::uint32_t keycode, std::uint32_t state, std::uint32_t time)>;
    void setHotKeyDispatch(HotKeyDispatch dispatch);

    void open(const PanelScreen& screen) override;
    void refreshContent() override;
    void close() override;
    void afterNextFrame(std::function<void()> shown) override;
    void setClickThrough(bool clickThrough) override;
    bool ignoresMouseEvents() const override;
    void restore() override;
    void setRaisedLevel(bool raised) override;
    bool suspendKeyboardGrab() override;
    void takeKeyboard() override;
    QWindow* dialogParent() const override;
    void setPointerFilter(QObject* filter) override;
    bool accepts(const QObject* target) const override;
    bool isOverTextInput(PanelPoint point) const override;
    bool hasOpenPopup() const override;
    void closePopups() override;
    bool performStandardEdit(StandardEditKeys::Action action) override;

    QQuickWindow* window() const { return window_.get(); }

private:
    class MappingWatch;
    class HotKeyWatch;

    void ensureWindow();
    // Gives up the window while it is hidden.
    void releaseWindow();
    // The window, its content and the watches on it go.
    void dropWindow();
    // Takes the content off the window now and deletes it later.
    void retireRoot();
    void activate();
    // Takes a grab of the keyboard while the session shows on the window.
    void holdKeyboard();
    void letGoOfKeyboard();
    // Asks for the focus back when another program's window took it.
    void followFocus();
    std::vector<QObject*> openPopups() const;

    std::shared_ptr<PanelWindowSystem> windowSystem_;
    std::shared_ptr<Scheduler> scheduler_;
    ScreenshotCaptureController* controller_ = nullptr;
    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<QQmlComponent> component_;
    std::unique_ptr<QQuickWindow> window_;
    std::unique_ptr<QQuickItem> root_;
    std::unique_ptr<ScheduledTask> keyboardCheck_;
    std::unique_ptr<ScheduledTask> windowRelease_;
    // Called after the window's next frame, from the event loop.
    std::function<void()> afterFrame_;
    std::unique_ptr<ScheduledTask> afterFrameTask_;
    bool clickThrough_ = false;
    // The window holds the keyboard by a grab of its own.
    bool grabbing_ = false;
    // Lowered under a dialog of the session, which takes the keyboard.
    bool lowered_ = false;
    // Another window of the session takes the typing until the keyboard is taken back.
    bool keyboardLent_ = false;
    // The keyboard is taken as soon as the window is next mapped.
    bool keyboardOnMap_ = false;
    MappingObserver mappingObserver_;
    std::unique_ptr<MappingWatch> mappingWatch_;
    HotKeyDispatch hotKeyDispatch_;
    std::unique_ptr<HotKeyWatch> hotKeyWatch_;
    // The session's filter of the pointer events aimed at the window.
    QPointer<QObject> pointerFilter_;
};

} // namespace tavrilune
