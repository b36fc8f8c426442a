#include <fstream>
#include <iterator>
#include <string>

#include <QColorSpace>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/x11/ScreenGrabTestSupport.h"
#include "tests/x11/helper/PatternImage.h"

namespace tavrilune::testing {
namespace {

using ::testing::ElementsAre;

TEST(X11ScreenGrab, SharedMemoryGrabHoldsAWindowsPixelsExactly) {
    GrabberFixture fixture;
    const auto pattern = startPatternWindow({"--geometry", "301x203+123+77", "--random", "7", "--override-redirect"});
    const auto screens = fixture.grabber().screens();
    ASSERT_EQ(screens.size(), 1u);
    ASSERT_TRUE(screens[0].displayIdentifier);
    EXPECT_EQ(screens[0].rootPixels, Rect(0, 0, 1920, 1080));

    const auto image = fixture.grab(screens[0]);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(1920, 1080));
    EXPECT_TRUE(holdsExactly(*image, randomPattern(301, 203, 7), QPoint(123, 77)));
    EXPECT_THAT(fixture.messages(), ElementsAre("capture quartz size=1920x1080 scale=1.0"));

    // The shared memory a screen is read into goes when the program is left alone, and
    // the next grab makes it again.
    const auto mapsCaptureMemory = [] {
        std::ifstream maps("/proc/self/maps");
        return std::string(std::istreambuf_iterator<char>(maps), {}).find("memfd:tavrilune-capture") !=
               std::string::npos;
    };
    ASSERT_TRUE(mapsCaptureMemory());
    fixture.grabber().releaseBuffers();
    EXPECT_TRUE(processEventsUntil([&] { return !mapsCaptureMemory(); }));
    const auto again = fixture.grab(screens[0]);
    ASSERT_TRUE(again);
    EXPECT_TRUE(holdsExactly(*again, randomPattern(301, 203, 7), QPoint(123, 77)));
}

TEST(X11ScreenGrab, RootProfileTagsTheImageAndItsAbsenceLeavesItUntagged) {
    GrabberFixture fixture;
    const CaptureScreen screen = fixture.grabber().screens().at(0);
    setRootProperty("_ICC_PROFILE", QColorSpace(QColorSpace::SRgb).iccProfile());
    const auto tagged = fixture.grab(screen);
    setRootProperty("_ICC_PROFILE", {});
    const auto untagged = fixture.grab(screen);
    ASSERT_TRUE(tagged && untagged);
    EXPECT_EQ(tagged->colorSpace(), QColorSpace(QColorSpace::SRgb));
    EXPECT_FALSE(untagged->colorSpace().isValid());
}

TEST(X11ScreenGrab, DisplayIsNamedTheSameByEveryConnection) {
    GrabberFixture first;
    GrabberFixture second;
    const auto uuid = first.grabber().displayUUID(first.grabber().screens().at(0));
    ASSERT_TRUE(uuid);
    EXPECT_EQ(uuid->size(), 36u);
    EXPECT_EQ(second.grabber().displayUUID(second.grabber().screens().at(0)), uuid);

    CaptureScreen unknown = first.grabber().screens().at(0);
    unknown.displayIdentifier.reset();
    EXPECT_EQ(first.grabber().displayUUID(unknown), std::nullopt);
    EXPECT_EQ(first.grab(unknown), std::nullopt);
    EXPECT_TRUE(first.messages().empty());
}

} // namespace
} // namespace tavrilune::testing
