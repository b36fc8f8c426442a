#include "app/capture/overlay/RecordHUDPanel.h"

#include <utility>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QStyleHints>

#include "app/panels/framework/PanelDesktop.h"

namespace tavrilune {

RecordHUDPanel::RecordHUDPanel(std::shared_ptr<PanelWindowSystem> windowSystem, QWindow* parent)
    : QQuickWindow(), windowSystem_(std::move(windowSystem)) {
    if (parent != nullptr) {
        setTransientParent(parent);
    }
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setColor(Qt::transparent);
    connect(this, &QWindow::widthChanged, this, [this](int width) {
        if (content_) {
            content_->setWidth(width);
        }
    });
    connect(this, &QWindow::heightChanged, this, [this](int height) {
        if (content_) {
            content_->setHeight(height);
        }
    });
    connect(this, &QWindow::activeChanged, this, &RecordHUDPanel::followFocus);
    connect(this, &QWindow::visibleChanged, this, [this](bool visible) {
        followFocus();
        if (visible) {
            keysHeld_ = true;
        }
        followKeyHold();
    });
}

RecordHUDPanel::~RecordHUDPanel() {
    // The window's own destructor still announces the hide; this panel is gone by then.
    disconnect(this, nullptr, this, nullptr);
    keysHeld_ = false;
    followKeyHold();
    // The content's scene graph nodes go while the window still exists.
    content_.reset();
}

void RecordHUDPanel::setContent(std::unique_ptr<QQuickItem> content) {
    content_ = std::move(content);
    if (content_) {
        content_->setParentItem(contentItem());
        content_->setPosition(QPointF());
        content_->setSize(QSizeF(width(), height()));
    }
}

void RecordHUDPanel::setDesktopFrame(const ScreenshotRect& frame) {
    const ScreenshotRect s = frame.standardized();
    setGeometry(QtDesktopSpace::windowSystemRect({s.x, s.y, s.width, s.height}));
}

ScreenshotRect RecordHUDPanel::desktopFrame() const {
    const PanelScreenFrame frame = QtDesktopSpace::frame(geometry());
    return {frame.x, frame.y, frame.width, frame.height};
}

void RecordHUDPanel::present() {
    if (!isVisible()) {
        windowSystem_->prepareDrawer(winId());
    }
    show();
    raise();
    if (keyBackend_) {
        return;
    }
    if (!windowSystem_->activate(winId())) {
        requestActivate();
    }
}

void RecordHUDPanel::takeKeysWithoutFocus(std::shared_ptr<GlobalHotKeyBackend> grabs,
                                          std::vector<std::uint32_t> keyCodes) {
    setFlags(flags() | Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint);
    keyBackend_ = std::move(grabs);
    keyCodes_ = std::move(keyCodes);
    // A grabbed key reaches no window: it comes here as if the panel held the keyboard.
    (void)keyBackend_->installHandler([panel = QPointer(this)](std::uint32_t keyCode) {
        if (!panel || !panel->holdsKeys() || !panel->keyHandler_) {
            return;
        }
        KeyEvent key;
        key.keyCode = keyCode;
        (void)panel->keyHandler_(key);
    });
    pointerPresses_ =
        windowSystem_->watchPointerPresses([this](PanelWindowSystem::PixelPoint pixel) { pointerPressed(pixel); });
    followKeyHold();
}

void RecordHUDPanel::pointerPressed(PanelWindowSystem::PixelPoint pixel) {
    if (!isVisible()) {
        return;
    }
    keysHeld_ = QtDesktopSpace::frame(geometry()).contains(QtPanelDesktop().pointerLocation(pixel));
    followKeyHold();
}

void RecordHUDPanel::followKeyHold() {
    if (!keyBackend_) {
        return;
    }
    if (!keysHeld_ || !isVisible()) {
        for (const GlobalHotKeyBackend::Registration registration : std::exchange(keyGrabs_, {})) {
            keyBackend_->unregisterHotKey(registration);
        }
        return;
    }
    if (!keyGrabs_.empty()) {
        return;
    }
    for (const std::uint32_t keyCode : keyCodes_) {
        // A key another program holds stays with it.
        const GlobalHotKeyBackend::RegisterResult result = keyBackend_->registerHotKey(HotKey{keyCode, 0}, keyCode);
        if (result.status == 0) {
            keyGrabs_.push_back(result.registration);
        }
    }
}

void RecordHUDPanel::setHoldsKeyboard(bool holds) {
    holdsKeyboard_ = holds;
    followFocus();
}

void RecordHUDPanel::exposeEvent(QExposeEvent* event) {
    QQuickWindow::exposeEvent(event);
    // A grab needs the window mapped: the first exposure is the first chance.
    followFocus();
}

// Once taken, the grab is kept while the panel is shown: the server tells the grabbing
// window it has the focus, and letting go then would hand the keys back to the window
// the user clicked into.
void RecordHUDPanel::followFocus() {
    const bool shown = holdsKeyboard_ && isVisible() && isExposed();
    if (!shown) {
        if (std::exchange(grabbing_, false)) {
            (void)setKeyboardGrabEnabled(false);
        }
        return;
    }
    if (!grabbing_) {
        grabbing_ = setKeyboardGrabEnabled(true);
    }
}

void RecordHUDPanel::setVisibleShape(const QRectF& rect, qreal radius) {
    if (windowSystem_->hasCompositingManager()) {
        setMask(QRegion());
        return;
    }
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void RecordHUDPanel::beginDrag(QPointF globalPress) {
    dragOffset_.reset();
    pendingDragPress_ = globalPress;
}

void RecordHUDPanel::continueDrag(QPointF global) {
    if (!dragOffset_) {
        if (!pendingDragPress_ ||
            (global - *pendingDragPress_).manhattanLength() < QGuiApplication::styleHints()->startDragDistance()) {
            return;
        }
        dragOffset_ = *std::exchange(pendingDragPress_, std::nullopt) - QPointF(position());
    }
    setPosition((global - *dragOffset_).toPoint());
}

void RecordHUDPanel::endDrag() {
    pendingDragPress_.reset();
    dragOffset_.reset();
}

bool RecordHUDPanel::offerKey(QKeyEvent& event) {
    if (!keyHandler_) {
        return false;
    }
    const std::optional<KeyEvent> key = keys_.translate(event);
    if (!key || !keyHandler_(*key)) {
        return false;
    }
    event.accept();
    return true;
}

void RecordHUDPanel::keyPressEvent(QKeyEvent* event) {
    if (!offerKey(*event)) {
        QQuickWindow::keyPressEvent(event);
    }
}

void RecordHUDPanel::keyReleaseEvent(QKeyEvent* event) {
    if (!offerKey(*event)) {
        QQuickWindow::keyReleaseEvent(event);
    }
}

RecordHUDWindowDragView::RecordHUDWindowDragView(QQuickItem* parent) : QQuickItem(parent) {
    setAcceptedMouseButtons(Qt::LeftButton);
}

void RecordHUDWindowDragView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (auto* panel = qobject_cast<RecordHUDPanel*>(window())) {
        panel->beginDrag(event->globalPosition());
    } else if (window() != nullptr) {
        (void)window()->startSystemMove();
    }
}

void RecordHUDWindowDragView::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (auto* panel = qobject_cast<RecordHUDPanel*>(window())) {
        panel->continueDrag(event->globalPosition());
    }
}

void RecordHUDWindowDragView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    mouseUngrabEvent();
}

void RecordHUDWindowDragView::mouseUngrabEvent() {
    if (auto* panel = qobject_cast<RecordHUDPanel*>(window())) {
        panel->endDrag();
    }
}

} // namespace tavrilune
