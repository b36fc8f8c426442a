#include "app/capture/overlay/QtCaptureOverlayPanel.h"

#include <algorithm>
#include <utility>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include "app/capture/overlay/CaptureOverlayContent.h"
#include "app/capture/session/ScreenshotCaptureController.h"
#include "app/panels/framework/PanelDesktop.h"
#include "app/platform/IdleMemoryRelease.h"

namespace tavrilune {

namespace {

// A grab that failed (another client held the keyboard) is tried again after this long.
constexpr double kKeyboardGrabDelay = 0.15;

// Every child under the point is searched, topmost first, because the window's popup
// layer covers the whole window once it exists and holds nothing at most points.
bool takesPointer(const QQuickItem& item, QPointF scenePoint) {
    if (item.flags().testFlag(QQuickItem::ItemAcceptsInputMethod) || item.inherits("QQuickPopupItem")) {
        return true;
    }
    // Later children paint over earlier ones of the same z.
    QList<QQuickItem*> children = item.childItems();
    std::reverse(children.begin(), children.end());
    std::stable_sort(children.begin(), children.end(),
                     [](const QQuickItem* a, const QQuickItem* b) { return a->z() > b->z(); });
    for (const QQuickItem* child : children) {
        if (child->isVisible() && child->contains(child->mapFromScene(scenePoint)) &&
            takesPointer(*child, scenePoint)) {
            return true;
        }
    }
    return false;
}

} // namespace

// A window manager takes a window as another's transient only once it manages that
// other: the window counts as mapped from its first exposure after a show, not from the
// show itself.
class QtCaptureOverlayPanel::MappingWatch final : public QObject {
public:
    explicit MappingWatch(QtCaptureOverlayPanel& panel) : panel_(panel) {}

    void reportUnmapped() {
        if (!mapped_) {
            return;
        }
        mapped_ = false;
        if (panel_.mappingObserver_) {
            panel_.mappingObserver_(std::nullopt);
        }
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Expose && !mapped_ && panel_.window_->isExposed()) {
            mapped_ = true;
            if (std::exchange(panel_.keyboardOnMap_, false)) {
                panel_.holdKeyboard();
            }
            if (panel_.mappingObserver_) {
                panel_.mappingObserver_(panel_.window_->winId());
            }
        } else if (event->type() == QEvent::Hide) {
            reportUnmapped();
        } else if (event->type() == IdleMemoryRelease::windowReleaseEventType()) {
            // Not from inside the window's own event.
            panel_.windowRelease_ = panel_.scheduler_->schedule(0, [panel = &panel_] { panel->releaseWindow(); });
        }
        return false;
    }

private:
    QtCaptureOverlayPanel& panel_;
    bool mapped_ = false;
};

// Offers the presses that reach the window, after the session's own monitor has passed
// them, to the hot keys.
class QtCaptureOverlayPanel::HotKeyWatch final : public QObject {
public:
    explicit HotKeyWatch(QtCaptureOverlayPanel& panel) : panel_(panel) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !panel_.hotKeyDispatch_) {
            return false;
        }
        const auto* key = static_cast<const QKeyEvent*>(event);
        return panel_.hotKeyDispatch_(key->nativeScanCode(), key->nativeModifiers(),
                                      static_cast<std::uint32_t>(key->timestamp()));
    }

private:
    QtCaptureOverlayPanel& panel_;
};

QtCaptureOverlayPanel::QtCaptureOverlayPanel(std::shared_ptr<PanelWindowSystem> windowSystem,
                                             std::shared_ptr<Scheduler> scheduler)
    : windowSystem_(std::move(windowSystem)), scheduler_(std::move(scheduler)) {}

QtCaptureOverlayPanel::~QtCaptureOverlayPanel() {
    dropWindow();
    // A retired content goes before its engine. The scene graph hands its last textures
    // to deferred deletion too; after the event loop has ended nothing else would run it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    component_.reset();
    engine_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void QtCaptureOverlayPanel::setController(ScreenshotCaptureController* controller) {
    controller_ = controller;
    ensureWindow();
}

void QtCaptureOverlayPanel::setMappingObserver(MappingObserver observer) { mappingObserver_ = std::move(observer); }

void QtCaptureOverlayPanel::setHotKeyDispatch(HotKeyDispatch dispatch) { hotKeyDispatch_ = std::move(dispatch); }

void QtCaptureOverlayPanel::ensureWindow() {
    windowRelease_.reset();
    if (window_) {
        return;
    }
    if (!engine_) {
        engine_ = std::make_unique<QQmlEngine>();
        CaptureOverlayContent::install(*engine_);
        component_ = CaptureOverlayContent::component(*engine_);
        if (component_->isError()) {
            qWarning("%s", qPrintable(component_->errorString()));
        }
    }
    window_ = std::make_unique<QQuickWindow>();
    window_->setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window_->setColor(Qt::black);
    window_->setTitle(QStringLiteral("Tavrilune 截图"));
    // A hidden overlay keeps no scene graph: the frozen screen's texture would
    // otherwise outlive its session.
    window_->setPersistentSceneGraph(false);
    window_->setPersistentGraphics(false);
    (void)window_->winId();
    QObject::connect(window_.get(), &QWindow::activeChanged, window_.get(), [this] { followFocus(); });
    // Emitted inside the frame's drawing: what waited for it runs once that is over.
    QObject::connect(window_.get(), &QQuickWindow::frameSwapped, window_.get(), [this] {
        if (afterFrame_) {
            afterFrameTask_ = scheduler_->schedule(0, [shown = std::exchange(afterFrame_, nullptr)] { shown(); });
        }
    });
    mappingWatch_ = std::make_unique<MappingWatch>(*this);
    window_->installEventFilter(mappingWatch_.get());
    hotKeyWatch_ = std::make_unique<HotKeyWatch>(*this);
    window_->installEventFilter(hotKeyWatch_.get());
    if (pointerFilter_) {
        window_->installEventFilter(pointerFilter_);
    }
}

void QtCaptureOverlayPanel::releaseWindow() {
    if (!window_ || window_->isVisible()) {
        return;
    }
    dropWindow();
    engine_->trimComponentCache();
}

void QtCaptureOverlayPanel::dropWindow() {
    if (mappingWatch_) {
        mappingWatch_->reportUnmapped();
        window_->removeEventFilter(mappingWatch_.get());
        window_->removeEventFilter(hotKeyWatch_.get());
        if (pointerFilter_) {
            window_->removeEventFilter(pointerFilter_);
        }
    }
    root_.reset();
    window_.reset();
    mappingWatch_.reset();
    hotKeyWatch_.reset();
}

void QtCaptureOverlayPanel::refreshContent() {
    if (!window_ || !component_ || controller_ == nullptr) {
        return;
    }
    retireRoot();
    root_ = CaptureOverlayContent::create(*component_, *controller_, scheduler_);
    if (!root_) {
        return;
    }
    QQuickItem* root = root_.get();
    root->setParentItem(window_->contentItem());
    root->setSize(window_->size());
    QObject::connect(window_.get(), &QWindow::widthChanged, root, [root](int width) { root->setWidth(width); });
    QObject::connect(window_.get(), &QWindow::heightChanged, root, [root](int height) { root->setHeight(height); });
}

// The content is often what asked for its end: the toolbar's cancel button ends the
// session from inside its own click handler, and a QML object deleted under a running
// handler takes the program down. It leaves the window at once, hidden so that it no
// longer reports to the controller, and is deleted once the event loop is back, or at
// once should the controller go first: its bindings would read a controller no longer
// there.
void QtCaptureOverlayPanel::retireRoot() {
    if (!root_) {
        return;
    }
    QQuickItem* root = root_.release();
    root->setVisible(false);
    root->setParentItem(nullptr);
    if (controller_ != nullptr) {
        QObject::connect(controller_, &QObject::destroyed, root, [root] { delete root; });
    }
    root->deleteLater();
}

void QtCaptureOverlayPanel::open(const PanelScreen& screen) {
    ensureWindow();
    const QRect geometry = QtDesktopSpace::windowSystemRect(screen.frame);
    for (QScreen* candidate : QGuiApplication::screens()) {
        if (candidate->geometry() == geometry) {
            window_->setScreen(candidate);
        }
    }
    window_->setGeometry(geometry);
    refreshContent();
    clickThrough_ = false;
    keyboardLent_ = false;
    windowSystem_->prepareDrawer(window_->winId());
    windowSystem_->bypassCompositor(window_->winId());
    window_->showFullScreen();
    window_->raise();
    activate();
    holdKeyboard();
}

void QtCaptureOverlayPanel::activate() {
    if (!windowSystem_->activate(window_->winId())) {
        window_->requestActivate();
    }
    // A grab another client held a moment ago is tried again.
    keyboardCheck_ = scheduler_->schedule(kKeyboardGrabDelay, [this] { holdKeyboard(); });
}

// While a session shows, the overlay holds the keyboard in a grab of its own: a window
// that maps meanwhile (another program's dialog) may take the focus, but no key reaches it
// or any window beneath the frozen screen. The grab is let go while the window is
// click-through or lowered under a dialog of ours, and while another window of the
// session takes the typing.
void QtCaptureOverlayPanel::holdKeyboard() {
    if (!window_ || !window_->isVisible() || clickThrough_ || lowered_ || keyboardLent_ || grabbing_) {
        return;
    }
    if (!window_->isExposed()) {
        // A grab needs the window mapped.
        keyboardOnMap_ = true;
        return;
    }
    grabbing_ = window_->setKeyboardGrabEnabled(true);
}

void QtCaptureOverlayPanel::letGoOfKeyboard() {
    keyboardCheck_.reset();
    keyboardOnMap_ = false;
    if (window_ && std::exchange(grabbing_, false)) {
        (void)window_->setKeyboardGrabEnabled(false);
    }
}

// The focus went to another program's window (Qt names no focus window then; one of our
// own windows, such as the record settings panel or a pin, is left alone): the overlay
// asks for it back, so that its text fields keep the typing and the window manager keeps
// it in front. The grab has kept every key meanwhile.
void QtCaptureOverlayPanel::followFocus() {
    if (!window_ || window_->isActive() || QGuiApplication::focusWindow() != nullptr || !window_->isVisible() ||
        clickThrough_ || lowered_ || keyboardLent_) {
        return;
    }
    activate();
    holdKeyboard();
}

void QtCaptureOverlayPanel::close() {
    letGoOfKeyboard();
    keyboardLent_ = false;
    afterFrame_ = nullptr;
    afterFrameTask_.reset();
    if (!window_) {
        return;
    }
    // The content leaves first, so that the frozen screen's texture goes with the scene.
    retireRoot();
    window_->hide();
    window_->releaseResources();
}

void QtCaptureOverlayPanel::afterNextFrame(std::function<void()> shown) {
    afterFrameTask_.reset();
    afterFrame_ = std::move(shown);
}

void QtCaptureOverlayPanel::setClickThrough(bool clickThrough) {
    clickThrough_ = clickThrough;
    if (clickThrough && window_) {
        letGoOfKeyboard();
        window_->hide();
    }
}

bool QtCaptureOverlayPanel::ignoresMouseEvents() const { return clickThrough_; }

// Coming back after a dialog or the chrome of a scrolling capture, whose window the
// window manager may replace by the one beneath the frozen screen: the keyboard is taken
// at once, as soon as the window is mapped again.
void QtCaptureOverlayPanel::restore() {
    if (!window_) {
        return;
    }
    clickThrough_ = false;
    window_->showFullScreen();
    window_->raise();
    activate();
    holdKeyboard();
}

void QtCaptureOverlayPanel::setRaisedLevel(bool raised) {
    lowered_ = !raised;
    if (!window_) {
        return;
    }
    if (lowered_) {
        letGoOfKeyboard();
    }
    window_->setFlag(Qt::WindowStaysOnTopHint, raised);
    if (window_->isVisible()) {
        window_->showFullScreen();
    }
}

bool QtCaptureOverlayPanel::suspendKeyboardGrab() {
    keyboardLent_ = true;
    const bool grabbed = grabbing_;
    letGoOfKeyboard();
    return grabbed;
}

void QtCaptureOverlayPanel::takeKeyboard() {
    keyboardLent_ = false;
    if (!window_ || !window_->isVisible() || clickThrough_) {
        return;
    }
    activate();
    holdKeyboard();
}

QWindow* QtCaptureOverlayPanel::dialogParent() const { return window_.get(); }

// On the window rather than on an item of the content: the popup layer (the colour wheel)
// and the content are siblings under the window's root item, and a press that closes a
// popup, like a move with no button, reaches no ancestor of the content.
void QtCaptureOverlayPanel::setPointerFilter(QObject* filter) {
    if (window_ && pointerFilter_) {
        window_->removeEventFilter(pointerFilter_);
    }
    pointerFilter_ = filter;
    if (filter != nullptr) {
        if (window_) {
            window_->installEventFilter(filter);
        } else {
            ensureWindow();
        }
    }
}

bool QtCaptureOverlayPanel::accepts(const QObject* target) const {
    if (!window_ || target != window_.get() || !window_->isVisible()) {
        return false;
    }
    const QWindow* modal = QGuiApplication::modalWindow();
    return modal == nullptr || modal == window_.get();
}

bool QtCaptureOverlayPanel::isOverTextInput(PanelPoint point) const {
    if (!window_ || !root_) {
        return false;
    }
    const QRect frame = QtDesktopSpace::windowSystemRect({point.x, point.y, 0, 0});
    return takesPointer(*window_, window_->mapFromGlobal(frame.topLeft()));
}

// A popup is a plain object of the item that declares it, so it is found among the
// content's objects rather than its items.
std::vector<QObject*> QtCaptureOverlayPanel::openPopups() const {
    std::vector<QObject*> open;
    if (!root_) {
        return open;
    }
    for (QObject* object : root_->findChildren<QObject*>()) {
        if (object->inherits("QQuickPopup") && object->property("visible").toBool()) {
            open.push_back(object);
        }
    }
    return open;
}

bool QtCaptureOverlayPanel::hasOpenPopup() const { return !openPopups().empty(); }

void QtCaptureOverlayPanel::closePopups() {
    for (QObject* popup : openPopups()) {
        QMetaObject::invokeMethod(popup, "close");
    }
}

bool QtCaptureOverlayPanel::takesPointer(const QQuickWindow& window, QPointF point) {
    return tavrilune::takesPointer(*window.contentItem(), point);
}

bool QtCaptureOverlayPanel::performStandardEdit(StandardEditKeys::Action action) {
    return window_ && StandardEditKeys::perform(*window_, action);
}

} // namespace tavrilune
