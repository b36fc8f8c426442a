// Runs on a 3840 × 1080 server with the monitors LEFT 1920x1080+0+0 and
// RIGHT 1280x1024+1920+0 (see the x11-multihead label).

#include <QColorSpace>

#include <gtest/gtest.h>

#include "app/capture/ScreenshotWindowCandidates.h"
#include "app/platform/linux/X11WindowList.h"
#include "tests/x11/ScreenGrabTestSupport.h"
#include "tests/x11/helper/PatternImage.h"

namespace tavrilune::testing {
namespace {

TEST(X11MultiheadScreenGrab, EachMonitorIsAScreenWithItsFrameAndItsOwnRootColumns) {
    GrabberFixture fixture;
    const CaptureScreen left = fixture.screenNamed("LEFT");
    const CaptureScreen right = fixture.screenNamed("RIGHT");
    EXPECT_EQ(left.screen.frame, (PanelScreenFrame{0, 0, 1920, 1080}));
    EXPECT_EQ(right.screen.frame, (PanelScreenFrame{1920, 56, 1280, 1024}));
    EXPECT_EQ(right.rootPixels, Rect(1920, 0, 1280, 1024));

    // A picture across the seam: the RIGHT grab is its part from root column 1920 on.
    const auto pattern =
        startPatternWindow({"--geometry", "1400x1080+1880+0", "--random", "11", "--override-redirect"});
    const auto image = fixture.grab(right);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(1280, 1024));
    EXPECT_TRUE(holdsExactly(*image, randomPattern(1400, 1080, 11).copy(40, 0, 1280, 1024), QPoint(0, 0)));
}

TEST(X11MultiheadScreenGrab, MonitorsHaveDistinctNamesThatEveryConnectionRepeats) {
    GrabberFixture first;
    GrabberFixture second;
    const auto left = first.grabber().displayUUID(first.screenNamed("LEFT"));
    const auto right = first.grabber().displayUUID(first.screenNamed("RIGHT"));
    ASSERT_TRUE(left && right);
    EXPECT_NE(*left, *right);
    EXPECT_EQ(second.grabber().displayUUID(second.screenNamed("LEFT")), left);
    EXPECT_EQ(second.grabber().displayUUID(second.screenNamed("RIGHT")), right);
}

TEST(X11MultiheadScreenGrab, NumberedRootProfileTagsOnlyItsXineramaScreen) {
    GrabberFixture fixture;
    setRootProperty("_ICC_PROFILE", {});
    setRootProperty("_ICC_PROFILE_1", QColorSpace(QColorSpace::SRgb).iccProfile());
    const auto right = fixture.grab(fixture.screenNamed("RIGHT"));
    const auto left = fixture.grab(fixture.screenNamed("LEFT"));
    setRootProperty("_ICC_PROFILE_1", {});
    ASSERT_TRUE(left && right);
    EXPECT_EQ(right->colorSpace(), QColorSpace(QColorSpace::SRgb));
    EXPECT_FALSE(left->colorSpace().isValid());
}

// A window straddling the seam counts for RIGHT only when 1600 square points of it show there.
TEST(X11MultiheadWindowCandidates, StraddlingWindowNeedsSixteenHundredSquarePointsOnTheScreen) {
    x11::application();
    X11WindowList list;
    const auto probe = startPatternWindow({"--geometry", "200x200+100+100", "--color", "ffffff"});
    std::optional<OnScreenWindow> probed;
    ASSERT_TRUE(processEventsUntil([&] {
        for (const auto& window : list.onScreenWindows().value_or(std::vector<OnScreenWindow>{})) {
            if (window.window == probe.window) {
                probed = window;
            }
        }
        return probed.has_value();
    }));
    const double extraWidth = probed->frame.width - 200;
    const double extraHeight = probed->frame.height - 200;
    const auto geometry = [&](int visibleColumns, int x) {
        return QString("%1x%2+%3+300").arg(100 - extraWidth).arg(100 - extraHeight).arg(x - 100 + visibleColumns);
    };
    const auto fifteen = startPatternWindow({"--geometry", geometry(15, 1920), "--color", "ff00ff"});
    const auto sixteen = startPatternWindow({"--geometry", geometry(16, 1920), "--color", "00ff00"});

    std::vector<OnScreenWindow> windows;
    ASSERT_TRUE(processEventsUntil([&] {
        windows = list.onScreenWindows().value_or(std::vector<OnScreenWindow>{});
        int found = 0;
        for (const auto& window : windows) {
            found += window.window == fifteen.window || window.window == sixteen.window;
        }
        return found == 2;
    }));
    const auto candidates = collectWindowCandidates(windows, 0, PanelScreenFrame{1920, 56, 1280, 1024});
    std::optional<ScreenshotWindowCandidate> ofFifteen;
    std::optional<ScreenshotWindowCandidate> ofSixteen;
    for (const auto& candidate : candidates) {
        if (candidate.processID == fifteen.process->processId()) {
            ofFifteen = candidate;
        }
        if (candidate.processID == sixteen.process->processId()) {
            ofSixteen = candidate;
        }
    }
    EXPECT_FALSE(ofFifteen);
    ASSERT_TRUE(ofSixteen);
    EXPECT_EQ(ofSixteen->rect.x, 1920);
    EXPECT_EQ(ofSixteen->rect.width, 16);
    EXPECT_EQ(ofSixteen->rect.height, 100);
}

} // namespace
} // namespace tavrilune::testing
