#include <memory>

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>

#include <gtest/gtest.h>

#include "app/capture/overlay/QtCaptureOverlayPanel.h"
#include "app/platform/fake/FakePanelWindowSystem.h"
#include "app/platform/fake/ManualScheduler.h"

namespace tavrilune::testing {
namespace {

PanelScreen primaryScreen() {
    const QRect geometry = QGuiApplication::primaryScreen()->geometry();
    const PanelScreenFrame frame{double(geometry.x()), double(geometry.y()), double(geometry.width()),
                                 double(geometry.height())};
    return {1, frame, frame, 1};
}

// Handles events, waiting for each, until the window has put a frame on the screen.
bool drawsAFrame(QQuickWindow& window) {
    bool swapped = false;
    const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { swapped = true; });
    window.update();
    for (int events = 0; events < 1000 && !swapped; ++events) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QObject::disconnect(connection);
    return swapped;
}

// What waits for the overlay's next frame runs once, from the event loop after that frame,
// and a close before it drops it.
TEST(OverlayNextFrame, WhatWaitsForTheNextFrameRunsOnceAfterItAndACloseDropsIt) {
    const auto scheduler = std::make_shared<ManualScheduler>(std::make_shared<ManualClock>());
    QtCaptureOverlayPanel panel(std::make_shared<FakePanelWindowSystem>(), scheduler);
    int shown = 0;

    panel.afterNextFrame([&] { ++shown; });
    panel.open(primaryScreen());
    ASSERT_TRUE(drawsAFrame(*panel.window()));
    EXPECT_EQ(shown, 0) << "not inside the frame's drawing";
    scheduler->runReady();
    EXPECT_EQ(shown, 1);
    ASSERT_TRUE(drawsAFrame(*panel.window()));
    scheduler->runReady();
    EXPECT_EQ(shown, 1) << "once";

    panel.afterNextFrame([&] { shown += 10; });
    panel.close();
    panel.open(primaryScreen());
    ASSERT_TRUE(drawsAFrame(*panel.window()));
    scheduler->runReady();
    EXPECT_EQ(shown, 1) << "the session that asked for it closed first";
    panel.close();
}

} // namespace
} // namespace tavrilune::testing
