// Qt scales every screen by 2 in this program; the server's one monitor is 1920 × 1080.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/x11/CaptureSessionSupport.h"
#include "tests/x11/ScreenGrabTestSupport.h"

namespace tavrilune::testing {
namespace {

// Before anything creates the application.
[[maybe_unused]] const bool scaled = qputenv("QT_SCALE_FACTOR", "2");

TEST(X11ScaledScreenGrab, GrabKeepsDevicePixelsWhileTheFrameIsInPoints) {
    GrabberFixture fixture;
    const auto screens = fixture.grabber().screens();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0].screen.frame, (PanelScreenFrame{0, 0, 960, 540}));
    EXPECT_EQ(screens[0].screen.backingScale, 2.0);
    const auto image = fixture.grab(screens[0]);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(1920, 1080));
    EXPECT_THAT(fixture.messages(), ::testing::ElementsAre("capture quartz size=1920x1080 scale=2.0"));
}

// Root pixels become points at half their distance from the screen's origin.
TEST(X11ScaledCaptureSession, ADragSelectsItsRectangleInPoints) {
    RealCaptureSession session;
    session.open();
    RealCaptureSession::drag({100, 100}, {300, 250});
    ASSERT_TRUE(
        processEventsUntil([&] { return session.controller().phase() == CaptureInteractionState::annotating; }));
    EXPECT_EQ(session.controller().selection()->rect(), (ScreenshotRect{50, 540 - 125, 100, 75}));
}

} // namespace
} // namespace tavrilune::testing
