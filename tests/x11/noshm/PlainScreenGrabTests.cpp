// Runs on a server without MIT-SHM (see the x11-noshm label).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/x11/ScreenGrabTestSupport.h"
#include "tests/x11/helper/PatternImage.h"

namespace tavrilune::testing {
namespace {

TEST(X11PlainScreenGrab, GrabWithoutSharedMemoryHoldsAWindowsPixelsExactly) {
    GrabberFixture fixture;
    const auto pattern = startPatternWindow({"--geometry", "257x181+901+433", "--random", "23", "--override-redirect"});
    const CaptureScreen screen = fixture.grabber().screens().at(0);
    const auto image = fixture.grab(screen);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(1920, 1080));
    EXPECT_TRUE(holdsExactly(*image, randomPattern(257, 181, 23), QPoint(901, 433)));
    EXPECT_THAT(fixture.messages(), ::testing::ElementsAre("capture sck size=1920x1080 scale=1.0 points=1920x1080"));
}

} // namespace
} // namespace tavrilune::testing
