#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/app/capture/session/CaptureSessionFixture.h"
#include "tests/app/capture/session/RecordingFixture.h"

namespace tavrilune::testing {
namespace {

using ::testing::ElementsAre;
using Controller = ScreenshotCaptureController;

// A 1440 × 900 screen whose menu bar and dock leave (0, 0, 1440, 875) free.
PanelScreen laptop() { return {1, {0, 0, 1440, 900}, {0, 0, 1440, 875}, 2}; }

TEST(RecordSettingsPanelPlacement, AboveBelowBesideOrCentredAndAlwaysInsideTheVisibleFrame) {
    const ScreenshotRect screen{0, 0, 1440, 900};
    struct Case {
        const char* name;
        ScreenshotRect selection;
        double width;
        double height;
        ScreenshotRect expected;
    };
    const Case cases[] = {
        {"above", {100, 100, 200, 100}, 320, 200, {40, 212, 320, 200}},
        {"below at the top edge", {100, 700, 200, 100}, 320, 200, {40, 488, 320, 200}},
        // The same selection given from its other corner.
        {"negative size", {300, 800, -200, -100}, 320, 200, {40, 488, 320, 200}},
        // Filling the frame: neither side has room, so x stays centred and y is centred, clamped.
        {"filling", {0, 0, 1440, 875}, 320, 200, {560, 337.5, 320, 200}},
        {"right of a tall one", {100, 0, 400, 875}, 320, 200, {512, 337.5, 320, 200}},
        {"left of a tall one at the right", {1000, 0, 440, 875}, 320, 200, {668, 337.5, 320, 200}},
        {"wider than the frame", {100, 100, 200, 100}, 2000, 200, {-572, 212, 2000, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScreenshotRect frame =
            Controller::recordSettingsPanelFrame(c.selection, c.width, c.height, screen, {laptop()}, laptop());
        EXPECT_EQ(frame, c.expected);
        EXPECT_LE(frame.x + frame.width, 1440 - 12);
    }
}

TEST(RecordSettingsPanelPlacement, WhereTheUsualPlaceCoversTheToolbarThePanelGoesBesideItsEndOrBelowIt) {
    const ScreenshotRect screen{0, 0, 1440, 900};
    // Too near the top for the panel above, so its usual place is below, over the toolbar
    // hanging 48 points under the selection.
    const ScreenshotRect selection{500, 700, 300, 100};
    const ScreenshotRect toolbar{290, 607, 720, 90};
    ASSERT_EQ(Controller::recordSettingsPanelFrame(selection, 320, 200, screen, {laptop()}, laptop()),
              (ScreenshotRect{490, 488, 320, 200}));
    EXPECT_EQ(Controller::recordSettingsPanelFrame(selection, 320, 200, screen, {laptop()}, laptop(), toolbar),
              (ScreenshotRect{1022, 650, 320, 200}))
        << "right of the toolbar's end, level with the selection";
    // A toolbar as wide as a wide selection leaves no room beside it: below it.
    EXPECT_EQ(Controller::recordSettingsPanelFrame({100, 700, 1240, 100}, 320, 200, screen, {laptop()}, laptop(),
                                                   {100, 607, 1240, 90}),
              (ScreenshotRect{560, 395, 320, 200}));
    // A usual place clear of the toolbar stays.
    EXPECT_EQ(Controller::recordSettingsPanelFrame({100, 100, 200, 100}, 320, 200, screen, {laptop()}, laptop(),
                                                   {0, 7, 720, 90}),
              (ScreenshotRect{40, 212, 320, 200}));
}

TEST(RecordSettingsPanelPlacement, BoundsComeFromTheMatchingScreenElseOneMeetingItElseTheMainScreen) {
    const PanelScreen left{1, {0, 0, 1000, 800}, {0, 0, 1000, 780}, 1};
    const PanelScreen right{2, {1000, 0, 1000, 800}, {1000, 100, 1000, 700}, 1};
    const ScreenshotRect selection{1100, 100, 100, 50};
    // The exact screen: its visible bottom of 100 pushes the panel up.
    EXPECT_EQ(Controller::recordSettingsPanelFrame(selection, 100, 50, {1000, 0, 1000, 800}, {left, right}, left),
              (ScreenshotRect{1100, 162, 100, 50}));
    // A frame that only meets the right screen.
    EXPECT_EQ(
        Controller::recordSettingsPanelFrame({1950, 700, 50, 50}, 100, 50, {1500, 0, 200, 200}, {left, right}, left).x,
        1000 + 1000 - 12 - 100);
    // No screen meets it: the main screen's visible frame holds the panel.
    EXPECT_EQ(
        Controller::recordSettingsPanelFrame({5000, 100, 50, 50}, 100, 50, {5000, 0, 500, 500}, {left, right}, left).x,
        1000 - 12 - 100);
    // No screen at all: the capture's frame.
    EXPECT_EQ(
        Controller::recordSettingsPanelFrame({5450, 100, 50, 50}, 100, 50, {5000, 0, 500, 500}, {}, std::nullopt).x,
        5500 - 12 - 100);
}

TEST(RecordChromeClearance, AFrameWithinThreePointsOfTheSelectionWouldBeRecorded) {
    const ScreenshotRect selection{100, 100, 200, 100};
    EXPECT_TRUE(Controller::chromeMeetsSelection({150, 150, 10, 10}, selection));
    EXPECT_TRUE(Controller::chromeMeetsSelection({302, 100, 50, 50}, selection));
    EXPECT_FALSE(Controller::chromeMeetsSelection({303, 100, 50, 50}, selection));
    EXPECT_FALSE(Controller::chromeMeetsSelection({100, 203, 50, 50}, selection));
    EXPECT_TRUE(Controller::chromeMeetsSelection({300, 200, -50, -50}, {300, 200, -200, -100}));
}

TEST(RecordHUDStatus, FollowsTheSessionsPhase) {
    Session s;
    s.open();
    Controller& c = *s.controller;
    EXPECT_EQ(c.recording()->hudStatus(), "录屏");
    c.setPhase(CaptureInteractionState::countdown);
    EXPECT_EQ(c.recording()->hudStatus(), "准备中…");
    c.setPhase(CaptureInteractionState::exporting);
    EXPECT_EQ(c.recording()->hudStatus(), "导出中…");
}

TEST(RecordChromeWindowIDs, HUDThenFrameThenCountdownLeavingOutWhatHasNoWindow) {
    Recorder s;
    s.annotate({100, 100, 400, 300});
    s.controller->openRecordPopover();
    ASSERT_FALSE(s.chrome->settings.isNull());
    s.chrome->settings->create();
    EXPECT_TRUE(s.controller->recordChromeWindowIDs().empty()) << "the settings panel is no recording window";

    s.controller->recording()->setDraft(Recorder::settings(true));
    s.controller->beginRecordingFromPopover();
    ASSERT_FALSE(s.chrome->countdown.isNull());
    s.chrome->countdown->create();
    // The HUD was never shown: it has no window yet, and asking does not make one.
    EXPECT_THAT(s.controller->recordChromeWindowIDs(),
                ElementsAre(static_cast<std::uint32_t>(s.chrome->countdown->winId())));
    EXPECT_EQ(s.chrome->hud->handle(), nullptr);

    s.chrome->hud->create();
    s.chrome->frame->create();
    EXPECT_THAT(s.controller->recordChromeWindowIDs(),
                ElementsAre(static_cast<std::uint32_t>(s.chrome->hud->winId()),
                            static_cast<std::uint32_t>(s.chrome->frame->winId()),
                            static_cast<std::uint32_t>(s.chrome->countdown->winId())));
}

} // namespace
} // namespace tavrilune::testing
