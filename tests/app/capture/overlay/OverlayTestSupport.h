#pragma once

#include <memory>

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPointF>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QScreen>

#include "app/capture/overlay/CaptureOverlayContent.h"
#include "app/capture/overlay/QtCaptureOverlayPanel.h"
#include "app/capture/overlay/ScreenshotOverlayViewModel.h"
#include "tests/app/capture/session/CaptureSessionFixture.h"
#include "tests/app/panels/design/ControlTestSupport.h"

namespace tavrilune::testing {

// The plain colour of the screens the composition tests capture.
inline const QColor kBase(240, 200, 160);
// The selection of most toolbar tests: the toolbar hangs under it, clear of the screen's bottom.
inline const QRectF kToolbarSelection(120, 60, 500, 240);

// A capture session on doubles over one 800 × 500 screen, with the real overlay root
// bound to its controller in an offscreen window of the screen's size.
class OverlayScene {
public:
    static constexpr int width = 800;
    static constexpr int height = 500;

    // The frozen screen: every pixel `base`.
    static QImage plainScreen(QColor base = QColor(240, 200, 160)) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(base);
        return image;
    }

    explicit OverlayScene(QImage screen = plainScreen()) : screen_(std::move(screen)) {
        session.desktop->screenList = {screenAt(1, 0, width, height)};
        session.grabber->screenList = {{session.desktop->screenList.front(), {}, 1}};
        session.desktop->pointer = {700, 450};
        session.windowList->windows.clear();
        CaptureOverlayContent::install(engine_);
        component_ = CaptureOverlayContent::component(engine_);
        window_.resize(width, height);
        window_.setColor(Qt::black);
    }
    ~OverlayScene() {
        root_.reset();
        window_.hide();
    }

    ScreenshotCaptureController& controller() { return *session.controller; }
    QQuickItem& root() { return *root_; }
    ScreenshotOverlayViewModel& model() { return *root_->findChild<ScreenshotOverlayViewModel*>(); }
    QQuickWindow& window() { return window_; }

    // Starts a session on the frozen screen and makes its root, as the overlay panel
    // does at every begin.
    void open() {
        if (controller().phase() == CaptureInteractionState::annotating) {
            controller().cancel();
        }
        const bool restarting = controller().phase() == CaptureInteractionState::selecting;
        controller().start(false);
        if (restarting) {
            session.scheduler->advance(ScreenshotCaptureController::restartSettleSeconds);
        }
        session.grabber->answer(screen_);
        root_ = CaptureOverlayContent::create(*component_, controller(), session.scheduler);
        ASSERT_TRUE(root_) << component_->errorString().toStdString();
        root_->setParentItem(window_.contentItem());
        root_->setSize(QSizeF(width, height));
        window_.show();
    }

    // A session annotating `region`, given in the overlay's view space.
    void annotate(QRectF region) {
        open();
        controller().selectWindow(desktopRect(region));
    }

    QImage grab() { return window_.grabWindow().convertToFormat(QImage::Format_ARGB32); }

    // View points (origin top left, y down) as the controller's desktop points.
    static Point desktop(QPointF view) { return {view.x(), height - view.y()}; }
    static ScreenshotRect desktopRect(QRectF view) {
        return {view.x(), height - view.y() - view.height(), view.width(), view.height()};
    }

    // A drag in view points, released or not.
    void press(QPointF view) { controller().pointerDown(desktop(view)); }
    void dragTo(QPointF view) { controller().pointerDragged(desktop(view)); }
    void release(QPointF view) { controller().pointerUp(desktop(view)); }
    void move(QPointF view) { controller().pointerMoved(desktop(view)); }
    void drag(QPointF from, QPointF to) {
        press(from);
        dragTo((from + to) / 2);
        dragTo(to);
        release(to);
    }

    Session session;

private:
    QImage screen_;
    QQmlEngine engine_;
    std::unique_ptr<QQmlComponent> component_;
    QQuickWindow window_;
    std::unique_ptr<QQuickItem> root_;
};

// A scene whose window lies where the controller's event filter maps pixels to desktop
// points (the primary screen's bottom edge is the scene's), so that input sent to the
// window reaches the controller as a user's would: once, for the window, and left to
// text fields and popups as the real panel leaves it.
struct ClickableOverlayScene : OverlayScene {
    explicit ClickableOverlayScene(QImage screen = plainScreen()) : OverlayScene(std::move(screen)) {
        const int primaryHeight = QGuiApplication::primaryScreen()->geometry().height();
        // Frameless, as the overlay is: its content lies at its position.
        window().setFlags(Qt::FramelessWindowHint);
        window().setPosition(0, primaryHeight - height);
        session.panel->acceptedTarget = &window();
        session.panel->setPointerWindow(&window());
        session.panel->textInputAt = [this, primaryHeight](PanelPoint point) {
            const QPointF global(point.x, primaryHeight - point.y);
            return QtCaptureOverlayPanel::takesPointer(window(), window().mapFromGlobal(global));
        };
    }

    QQuickItem* find(const char* name) { return test::item(*window().contentItem(), name); }
    QQuickItem* find(QQuickItem& within, const char* name) { return test::item(within, name); }
    // Where an item is drawn, once its rows have laid out what changed.
    QRectF rect(QQuickItem& item) {
        (void)window().grabWindow();
        return test::rectOf(item);
    }
    QRectF rect(const char* name) { return rect(*find(name)); }
    void clickAt(QPointF at) { test::click(window(), at); }
    void click(QQuickItem& item) { clickAt(rect(item).center()); }
    void click(const char* name) { click(*find(name)); }
    // A move with the left button held, and the release.
    void dragTo(QPointF at) { send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
    void releaseAt(QPointF at) { send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }

private:
    void send(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, window().mapToGlobal(at), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&window(), &event);
    }
};

// The colour `base` shows under black of `alpha`.
inline QColor dimmed(QColor base, double alpha) { return test::over(QColor::fromRgbF(0, 0, 0, float(alpha)), base); }

} // namespace tavrilune::testing
