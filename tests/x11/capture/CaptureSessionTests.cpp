#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "tests/x11/CaptureSessionSupport.h"

namespace tavrilune::testing {
namespace {

TEST(X11CaptureSession, ADragOverTheOverlaySelectsItsRectangleInDesktopPoints) {
    RealCaptureSession session;
    session.open();
    RealCaptureSession::drag({100, 100}, {300, 250});
    ASSERT_TRUE(processEventsUntil(
        [&] { return session.controller().phase() == CaptureInteractionState::annotating; }));
    const double height = QGuiApplication::primaryScreen()->geometry().height();
    EXPECT_EQ(session.controller().selection(), (ScreenshotRect{100, height - 250, 200, 150}));
}

} // namespace
} // namespace tavrilune::testing
