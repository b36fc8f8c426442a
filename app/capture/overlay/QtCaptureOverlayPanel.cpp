#include "app/capture/overlay/QtCaptureOverlayPanel.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickItem>
#include <QQuickWindow>

#include "app/capture/session/ScreenshotCaptureController.h"
#include "app/panels/framework/PanelDesktop.h"

namespace tavrilune {

namespace {

// If the window manager has not given the overlay the keyboard by then, it takes it,
// so that Escape always reaches the session.
constexpr double kKeyboardGrabDelay = 0.15;

// Serves the session's frozen screen; the key names the session so that each one
// loads its own picture.
class SessionImageProvider final : public QQuickImageProvider {
public:
    explicit SessionImageProvider(ScreenshotCaptureController* const& controller)
        : QQuickImageProvider(QQuickImageProvider::Image), controller_(controller) {}

    QImage requestImage(const QString&, QSize* size, const QSize&) override {
        QImage image = controller_ ? controller_->screenPreviewImage() : QImage();
        if (size != nullptr) {
            *size = image.size();
        }
        return image;
    }

private:
    ScreenshotCaptureController* const& controller_;
};

} // namespace

QtCaptureOverlayPanel::QtCaptureOverlayPanel(std::shared_ptr<PanelWindowSystem> windowSystem,
                                             std::shared_ptr<Scheduler> scheduler)
    : windowSystem_(std::move(windowSystem)), scheduler_(std::move(scheduler)) {}

QtCaptureOverlayPanel::~QtCaptureOverlayPanel() {
    root_.reset();
    window_.reset();
    component_.reset();
    engine_.reset();
}

void QtCaptureOverlayPanel::setController(ScreenshotCaptureController* controller) {
    controller_ = controller;
    ensureWindow();
}

void QtCaptureOverlayPanel::ensureWindow() {
    if (window_) {
        return;
    }
    engine_ = std::make_unique<QQmlEngine>();
    engine_->addImageProvider(QStringLiteral("capture"), new SessionImageProvider(controller_));
    component_ = std::make_unique<QQmlComponent>(engine_.get(), QUrl(QStringLiteral("qrc:/qt/qml/Tavrilune/Capture/CaptureOverlay.qml")),
                                                 QQmlComponent::PreferSynchronous);
    if (component_->isError()) {
        qWarning("%s", qPrintable(component_->errorString()));
    }
    window_ = std::make_unique<QQuickWindow>();
    window_->setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window_->setColor(Qt::black);
    window_->setTitle(QStringLiteral("Tavrilune 截图"));
    (void)window_->winId();
}

void QtCaptureOverlayPanel::refreshContent() {
    if (!window_ || !component_ || component_->isError()) {
        return;
    }
    root_.reset();
    QObject* created = component_->createWithInitialProperties(
        {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(controller_)}});
    root_.reset(qobject_cast<QQuickItem*>(created));
    if (!root_) {
        delete created;
        return;
    }
    root_->setParentItem(window_->contentItem());
    root_->setSize(window_->size());
    QObject::connect(window_.get(), &QWindow::widthChanged, root_.get(), [this](int width) { root_->setWidth(width); });
    QObject::connect(window_.get(), &QWindow::heightChanged, root_.get(),
                     [this](int height) { root_->setHeight(height); });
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
    windowSystem_->prepareDrawer(window_->winId());
    window_->showFullScreen();
    window_->raise();
    activate();
}

void QtCaptureOverlayPanel::activate() {
    if (!windowSystem_->activate(window_->winId())) {
        window_->requestActivate();
    }
    keyboardCheck_ = scheduler_->schedule(kKeyboardGrabDelay, [this] {
        if (window_ && window_->isVisible() && !clickThrough_ && !window_->isActive()) {
            (void)window_->setKeyboardGrabEnabled(true);
        }
    });
}

void QtCaptureOverlayPanel::close() {
    keyboardCheck_.reset();
    if (!window_) {
        return;
    }
    (void)window_->setKeyboardGrabEnabled(false);
    window_->hide();
    root_.reset();
}

void QtCaptureOverlayPanel::setClickThrough(bool clickThrough) {
    clickThrough_ = clickThrough;
    if (clickThrough && window_) {
        keyboardCheck_.reset();
        (void)window_->setKeyboardGrabEnabled(false);
        window_->hide();
    }
}

bool QtCaptureOverlayPanel::ignoresMouseEvents() const { return clickThrough_; }

void QtCaptureOverlayPanel::restore() {
    if (!window_) {
        return;
    }
    clickThrough_ = false;
    window_->showFullScreen();
    window_->raise();
    activate();
}

void QtCaptureOverlayPanel::setRaisedLevel(bool raised) {
    if (!window_) {
        return;
    }
    if (!raised) {
        (void)window_->setKeyboardGrabEnabled(false);
    }
    window_->setFlag(Qt::WindowStaysOnTopHint, raised);
    if (window_->isVisible()) {
        window_->showFullScreen();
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
    const QPointF local = window_->mapFromGlobal(frame.topLeft());
    for (QQuickItem* item = window_->contentItem(); item != nullptr;) {
        if (item->flags().testFlag(QQuickItem::ItemAcceptsInputMethod)) {
            return true;
        }
        const QPointF inner = item->mapFromScene(local);
        item = item->childAt(inner.x(), inner.y());
    }
    return false;
}

bool QtCaptureOverlayPanel::performStandardEdit(StandardEditKeys::Action action) {
    return window_ && StandardEditKeys::perform(*window_, action);
}

} // namespace tavrilune
