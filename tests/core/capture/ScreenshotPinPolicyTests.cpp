#include "core/capture/ScreenshotPinPolicy.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

namespace Policy = ScreenshotPinPolicy;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(ScreenshotPinPolicy, ShortSidesAreRaisedToFortyPoints) {
    struct Case {
        double width, height;
        Policy::PinSize expected;
    };
    const Case cases[] = {
        {10, 300, {40, 300}}, {0, 0, {40, 40}}, {40, 39.5, {40, 40}}, {120.5, 80, {120.5, 80}}, {kNaN, -5, {40, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        EXPECT_EQ(Policy::displaySize(c.width, c.height), c.expected);
    }
}

TEST(ScreenshotPinPolicy, APinGoesToTheScreenUnderItsAnchorElseTheMainElseTheFirst) {
    const std::vector<PanelScreenFrame> screens{{0, 0, 1440, 900}, {1440, 0, 1920, 1080}};
    struct Case {
        const char* name;
        std::vector<PanelScreenFrame> frames;
        PanelPoint anchor;
        std::optional<std::size_t> main;
        std::optional<std::size_t> expected;
    };
    const Case cases[] = {
        {"on the second screen", screens, {2000, 500}, 0, 1},
        {"on the seam belongs to the right one", screens, {1440, 500}, 0, 1},
        {"outside every screen takes the main one", screens, {-50, 500}, 1, 1},
        {"outside, no main screen", screens, {-50, 500}, std::nullopt, 0},
        {"a main index past the list counts as none", screens, {-50, 500}, 5, 0},
        {"no screens", {}, {10, 10}, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Policy::screenIndex(c.frames, c.anchor, c.main), c.expected);
    }
}

TEST(ScreenshotPinPolicy, PixelsKeptAndTheirCost) {
    EXPECT_EQ(Policy::targetPixelSize(400, 2), 800);
    EXPECT_EQ(Policy::targetPixelSize(100.25, 2), 201); // 200.5 rounds away from zero
    EXPECT_EQ(Policy::targetPixelSize(100.2, 1.5), 150);
    EXPECT_EQ(Policy::targetPixelSize(40, Policy::fallbackBackingScale), 80);

    EXPECT_EQ(Policy::imageCost(800, 600), 1'920'000);
    EXPECT_EQ(Policy::imageCost(0, 0), 4);
    EXPECT_EQ(Policy::imageCost(-3, 10), 40);
    EXPECT_EQ(Policy::imageCost(std::numeric_limits<int>::max(), std::numeric_limits<int>::max()),
              std::numeric_limits<std::int64_t>::max());
}

TEST(ScreenshotPinPolicy, TheBoardAdmitsTwelvePinsAndExactlyTwoHundredFiftySixMebibytes) {
    constexpr std::int64_t mib = 1 << 20;
    struct Case {
        const char* name;
        std::int64_t open, total, cost;
        bool admitted;
    };
    const Case cases[] = {
        {"first pin", 0, 0, 4, true},
        {"eleven open", 11, 0, 4, true},
        {"twelve open, tiny image", 12, 0, 4, false},
        {"reaches the budget exactly", 1, 200 * mib, 56 * mib, true},
        {"four bytes over", 1, 200 * mib, 56 * mib + 4, false},
        {"a cost that saturated", 0, 4, std::numeric_limits<std::int64_t>::max(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Policy::admits(c.open, c.total, c.cost), c.admitted);
    }
}

TEST(ScreenshotPinPolicy, TheCornerStaysInTheVisibleFrameAndTheUpperBoundWins) {
    const PanelScreenFrame visible{0, 40, 1440, 835};
    struct Case {
        const char* name;
        PanelPoint anchor;
        Policy::PinSize size;
        std::optional<PanelScreenFrame> visible;
        PanelPoint expected;
    };
    const Case cases[] = {
        {"inside", {700, 500}, {100, 60}, visible, {650, 470}},
        {"past the left and bottom", {10, 10}, {100, 60}, visible, {0, 40}},
        {"past the right and top", {1430, 870}, {100, 60}, visible, {1340, 815}},
        {"larger than the frame lines up right and top", {700, 500}, {2000, 1000}, visible, {-560, -125}},
        {"no screen leaves it where it is", {-500, 3000}, {100, 60}, std::nullopt, {-550, 2970}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Policy::corner(c.anchor, c.size, c.visible), c.expected);
    }
    EXPECT_EQ(Policy::windowFrame({650, 470}, {100, 60}), (PanelScreenFrame{640, 460, 120, 80}));
}

TEST(ScreenshotPinPolicy, TheWheelZoomsByAnExponentialWithinItsBounds) {
    EXPECT_EQ(Policy::scrollDelta(3, 120), 3);
    EXPECT_EQ(Policy::scrollDelta(0, 120), 8);
    EXPECT_EQ(Policy::scrollDelta(0, -240), -16);

    struct Case {
        const char* name;
        double zoom, dy;
        bool inverted;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"too small to handle", 1, 0.01, false, std::nullopt},
        {"too small, negative", 1, -0.01, true, std::nullopt},
        {"no number", 1, kNaN, false, std::nullopt},
        {"a notch away zooms out", 1, 8, false, std::exp(-0.096)},
        {"a notch towards zooms in", 1, -8, false, std::exp(0.096)},
        {"inverted turns the direction", 1, 8, true, std::exp(0.096)},
        {"held at the top", 3.9, -80, false, 4},
        {"held at the bottom", 0.4, 80, false, 0.35},
        {"unnoticeable change keeps the zoom", 1, 0.02, false, 1},
        {"at the bottom already", 0.35, 8, false, 0.35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<double> zoom = Policy::zoomAfterScroll(c.zoom, c.dy, c.inverted);
        ASSERT_EQ(zoom.has_value(), c.expected.has_value());
        if (zoom) {
            EXPECT_DOUBLE_EQ(*zoom, *c.expected);
        }
    }
}

TEST(ScreenshotPinPolicy, AZoomedWindowKeepsFortyPointsInsideTheVisibleFrame) {
    const PanelScreenFrame visible{0, 0, 1440, 900};
    struct Case {
        const char* name;
        PanelPoint center;
        Policy::PinSize size;
        std::optional<PanelScreenFrame> visible;
        PanelPoint expected;
    };
    const Case cases[] = {
        {"inside", {700, 450}, {120, 80}, visible, {640, 410}},
        {"dragged off to the left and bottom", {-50, -30}, {120, 80}, visible, {-80, -40}},
        {"dragged off to the right and top", {1500, 950}, {120, 80}, visible, {1400, 860}},
        {"no screen", {-500, -500}, {120, 80}, std::nullopt, {-560, -540}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Policy::zoomLayoutOrigin(c.center, c.size, c.visible), c.expected);
    }
}

} // namespace
} // namespace tavrilune
