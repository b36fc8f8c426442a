#include <memory>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>

#include <gtest/gtest.h>

#include "app/capture/overlay/QtCaptureOverlayPanel.h"
#include "app/platform/IdleMemoryRelease.h"
#include "app/platform/fake/FakePanelWindowSystem.h"
#include "app/platform/fake/ManualScheduler.h"

namespace tavrilune::testing {
namespace {

void sendRelease(QQuickWindow* window) {
    QEvent release(static_cast<QEvent::Type>(IdleMemoryRelease::windowReleaseEventType()));
    QCoreApplication::sendEvent(window, &release);
}

// A release gives up the hidden overlay's window, which the next session makes anew; a
// window on screen, or one shown again before the release ran, is kept.
TEST(OverlayWindowRelease, AHiddenOverlayGivesItsWindowUpAndTheNextSessionMakesItAgain) {
    const auto scheduler = std::make_shared<ManualScheduler>(std::make_shared<ManualClock>());
    QtCaptureOverlayPanel panel(std::make_shared<FakePanelWindowSystem>(), scheduler);
    const QRect geometry = QGuiApplication::primaryScreen()->geometry();
    const PanelScreen screen{
        1,
        {double(geometry.x()), double(geometry.y()), double(geometry.width()), double(geometry.height())},
        {double(geometry.x()), double(geometry.y()), double(geometry.width()), double(geometry.height())},
        1};

    panel.open(screen);
    sendRelease(panel.window());
    scheduler->runReady();
    ASSERT_NE(panel.window(), nullptr) << "a shown overlay was given up";

    panel.close();
    sendRelease(panel.window());
    panel.open(screen); // before the release ran
    scheduler->runReady();
    ASSERT_NE(panel.window(), nullptr) << "the overlay went while shown again";
    EXPECT_TRUE(panel.window()->isVisible());

    panel.close();
    sendRelease(panel.window());
    scheduler->runReady();
    EXPECT_EQ(panel.window(), nullptr);

    panel.open(screen);
    ASSERT_NE(panel.window(), nullptr);
    EXPECT_TRUE(panel.window()->isVisible());
    panel.close();
}

} // namespace
} // namespace tavrilune::testing
