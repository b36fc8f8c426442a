#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include <gtest/gtest.h>

#include "app/platform/fake/FakeFileDialogs.h"
#include "core/support/fake/ManualClock.h"
#include "core/support/fake/ManualExecutor.h"
#include "tests/app/capture/session/CaptureSessionFakes.h"

namespace tavrilune::testing {
namespace {

// A session over the offscreen screen whose overlay takes every event.
struct RoutedSession {
    CallLog calls = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<FakeGrabber> grabber = std::make_shared<FakeGrabber>();
    std::shared_ptr<FakeDesktop> desktop = std::make_shared<FakeDesktop>();
    std::shared_ptr<FakePanel> panel = std::make_shared<FakePanel>(calls);
    std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
    std::unique_ptr<ScreenshotCaptureController> controller;
    QObject target;
    double height = 0;

    RoutedSession() {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        height = screen.height();
        const PanelScreen panelScreen{
            1, {0, 0, double(screen.width()), height}, {0, 0, double(screen.width()), height}, 1};
        desktop->screenList = {panelScreen};
        grabber->screenList = {{panelScreen, {}, 1}};
        panel->setPointerWindow(&target);
        controller = std::make_unique<ScreenshotCaptureController>(ScreenshotCaptureController::Dependencies{
            grabber,
            std::make_shared<FakeWindows>(),
            desktop,
            std::make_shared<FakeDetection>(),
            std::make_shared<ManualScheduler>(std::make_shared<ManualClock>()),
            std::make_shared<ManualExecutor>(),
            [](std::function<void()>) {},
            {},
            panel,
            std::make_shared<FakeCursors>(),
            nullptr,
            [] { return true; },
            1,
            nullptr,
            std::make_shared<SequentialUuidSource>(),
            {},
            {nullptr, nullptr, dialogs}});
        controller->start(false);
        QImage image(screen.size(), QImage::Format_RGB32);
        image.fill(Qt::gray);
        grabber->answer(image);
    }

    // True when the session consumed the event.
    bool send(QEvent::Type type, QPointF pixel, Qt::MouseButtons buttons) {
        return sendTo(target, type, pixel, buttons);
    }
    static bool sendTo(QObject& receiver, QEvent::Type type, QPointF pixel, Qt::MouseButtons buttons) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, pixel, pixel, pixel, button, buttons, Qt::NoModifier);
        return QCoreApplication::sendEvent(&receiver, &event);
    }
    bool press(QPointF pixel) { return send(QEvent::MouseButtonPress, pixel, Qt::LeftButton); }
    bool drag(QPointF pixel) { return send(QEvent::MouseMove, pixel, Qt::LeftButton); }
    bool release(QPointF pixel) { return send(QEvent::MouseButtonRelease, pixel, Qt::NoButton); }
};

TEST(CaptureEventRouting, PressesBecomeDesktopPointsAndPassOn) {
    RoutedSession s;
    EXPECT_FALSE(s.press({100, 100}));
    EXPECT_FALSE(s.drag({300, 250}));
    EXPECT_EQ(s.controller->selection()->draft(), (ScreenshotRect{100, s.height - 250, 200, 150}));
    EXPECT_FALSE(s.release({300, 250}));
    EXPECT_EQ(s.controller->selection()->rect(), (ScreenshotRect{100, s.height - 250, 200, 150}));
}

TEST(CaptureEventRouting, OnlyThePointerAimedAtTheOverlayWindowReachesTheSession) {
    RoutedSession s;
    QObject elsewhere;
    RoutedSession::sendTo(elsewhere, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton);
    RoutedSession::sendTo(elsewhere, QEvent::MouseMove, {300, 250}, Qt::LeftButton);
    EXPECT_EQ(s.controller->selection()->draft(), std::nullopt);
}

TEST(CaptureEventRouting, NothingReachesTheSessionWhileSomethingElseHasThePointer) {
    const std::vector<std::pair<const char*, std::function<void(RoutedSession&)>>> cases = {
        {"save dialog",
         [](RoutedSession& s) {
             s.controller->selectWindow({50, 50, 400, 300});
             s.controller->exporter()->save();
             ASSERT_TRUE(s.controller->hasActiveSavePanel());
         }},
        {"click-through", [](RoutedSession& s) { s.panel->setClickThrough(true); }},
    };
    for (const auto& [name, setUp] : cases) {
        SCOPED_TRACE(name);
        RoutedSession s;
        setUp(s);
        const auto selection = s.controller->selection()->rect();
        EXPECT_FALSE(s.press({100, 100}));
        EXPECT_FALSE(s.drag({300, 250}));
        EXPECT_FALSE(s.release({300, 250}));
        EXPECT_EQ(s.controller->selection()->draft(), std::nullopt);
        EXPECT_EQ(s.controller->selection()->rect(), selection);
    }
}

TEST(CaptureEventRouting, WhilePickingAColourPressesDragsAndReleasesAreConsumed) {
    RoutedSession s;
    s.controller->setPickingColor(true);
    EXPECT_TRUE(s.press({100, 100}));
    EXPECT_FALSE(s.controller->isPickingColor()) << "the press took the colour";
    EXPECT_TRUE(s.send(QEvent::MouseButtonDblClick, {100, 100}, Qt::LeftButton));
    s.controller->setPickingColor(true);
    EXPECT_TRUE(s.drag({300, 250}));
    EXPECT_TRUE(s.release({300, 250}));
    EXPECT_FALSE(s.send(QEvent::MouseMove, {310, 260}, Qt::NoButton));
    EXPECT_EQ(s.controller->selection()->draft(), std::nullopt);
}

TEST(CaptureEventRouting, MonitorsGoWithTheSession) {
    RoutedSession s;
    s.controller->cancel();
    EXPECT_EQ(s.panel->pointerFilter(), nullptr);
    s.press({100, 100});
    EXPECT_EQ(s.controller->selection()->draft(), std::nullopt);
}

} // namespace
} // namespace tavrilune::testing
