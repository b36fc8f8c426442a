#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QPointF>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

#include "app/platform/GlobalHotKeyBackend.h"
#include "app/platform/KeyAdapter.h"
#include "app/platform/PanelWindowSystem.h"
#include "app/platform/QtKeyTranslator.h"
#include "core/capture/ScreenshotSelectionGeometry.h"

namespace tavrilune {

// The floating window of the recording HUD, the record settings panel and the
// scrolling-capture HUD: frameless, above the others, on every desktop and off the task
// bar, a tool window that takes the keyboard without ever being the program's main
// window, or, told so, a few keys without the focus. It shows any content, sized to the
// window, and hands every key to its key handler before the content sees it. Its
// background is dragged by a `RecordHUDWindowDragView`. Main thread only.
class RecordHUDPanel final : public QQuickWindow {
    Q_OBJECT

public:
    // True when the key was taken; the content then never sees it.
    using KeyHandler = std::function<bool(const KeyEvent&)>;

    explicit RecordHUDPanel(std::shared_ptr<PanelWindowSystem> windowSystem, QWindow* parent = nullptr);
    ~RecordHUDPanel() override;

    // The panel owns the content; a previous one goes.
    void setContent(std::unique_ptr<QQuickItem> content);
    QQuickItem* content() const { return content_.get(); }
    void setKeyHandler(KeyHandler handler) { keyHandler_ = std::move(handler); }

    // The frame in desktop points (origin at the bottom left of the primary screen, y up).
    void setDesktopFrame(const ScreenshotRect& frame);
    ScreenshotRect desktopFrame() const;

    // Brings the panel up above the others and gives it the keyboard, through the window
    // manager where one runs; a panel that never takes the focus is only shown.
    void present();

    // Set before the first show. The panel never takes the focus and no window manager
    // stacks it: the focus stays with the window the user works in (a window manager
    // keeps a full-screen window above the desktop's panels only while it has the
    // focus), and the panel stays above every window, full-screen ones too. `keyCodes`
    // (stored key codes, without modifiers) reach the key handler through `grabs` while
    // the panel holds the keys: from its showing until a press of the pointer lands
    // outside it, as a focused panel loses the keyboard to the window clicked; a press
    // on the panel takes them back.
    void takeKeysWithoutFocus(std::shared_ptr<GlobalHotKeyBackend> grabs, std::vector<std::uint32_t> keyCodes);
    bool holdsKeys() const { return !keyGrabs_.empty(); }

    // While set, the panel holds the keyboard by a grab of its own whenever it is shown, so
    // its keys still come here when the focus moves to another window (a click into the
    // window being scrolled).
    void setHoldsKeyboard(bool holds);
    bool grabsKeyboard() const { return grabbing_; }

    // Without a compositing manager a clear window is painted black: the panel is cut to
    // the rounded rectangle its content draws (window coordinates). With one it is not cut.
    Q_INVOKABLE void setVisibleShape(const QRectF& rect, qreal radius);

    // A window drag from a press at a global position: once the pointer has moved past the
    // drag distance with the button held, the panel follows it until the release. The
    // window manager's move is not asked for: started by a click, it would wait for the
    // release it missed and hold the keyboard until a key ended it, and it cannot move a
    // window it does not manage.
    void beginDrag(QPointF globalPress);
    void continueDrag(QPointF global);
    void endDrag();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;

private:
    bool offerKey(QKeyEvent& event);
    // Grabs the keyboard while the panel is held and shown; lets go otherwise.
    void followFocus();
    // Grabs the keys taken without focus while the panel is shown and holds them.
    void followKeyHold();
    void pointerPressed(PanelWindowSystem::PixelPoint pixel);

    std::shared_ptr<PanelWindowSystem> windowSystem_;
    std::unique_ptr<QQuickItem> content_;
    KeyHandler keyHandler_;
    QtKeyTranslator::KeyStream keys_;
    // Where the background was pressed, until the pointer moves far enough to drag.
    std::optional<QPointF> pendingDragPress_;
    // The pointer's offset from the window's top-left corner while the panel is dragged.
    std::optional<QPointF> dragOffset_;
    bool holdsKeyboard_ = false;
    bool grabbing_ = false;
    // Keys taken without focus.
    std::shared_ptr<GlobalHotKeyBackend> keyBackend_;
    std::vector<std::uint32_t> keyCodes_;
    std::unique_ptr<PanelWindowSystem::Subscription> pointerPresses_;
    // No press has landed outside the panel since it was shown or last pressed.
    bool keysHeld_ = true;
    std::vector<GlobalHotKeyBackend::Registration> keyGrabs_;
};

// The surface that drags its window: a left press anywhere on it and a move of the pointer
// drag the window (also from the first press into an inactive panel). Items above it take
// their own presses.
class RecordHUDWindowDragView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit RecordHUDWindowDragView(QQuickItem* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
};

} // namespace tavrilune
