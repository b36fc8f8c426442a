#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/app/capture/session/RecordingFixture.h"

namespace tavrilune::testing {
namespace {

using ::testing::ElementsAre;
using Phase = CaptureInteractionState;

TEST(RecordPopover, OpensBesideTheSelectionWithTheStoredDraftOnlyWhileAnnotating) {
    Recorder s;
    AppState& store = s.withStore();
    store.updateSettings([](AppSettings& settings) { settings.screenRecordSettings.framesPerSecond = 24; });
    s.open();
    s.controller->openRecordPopover();
    EXPECT_FALSE(s.controller->recording()->popoverShown());

    s.panel->grabsKeyboard = true;
    s.controller->selectWindow({100, 100, 400, 300});
    s.calls->clear();
    s.controller->openRecordPopover();
    EXPECT_TRUE(s.controller->recording()->popoverShown());
    EXPECT_EQ(s.controller->recordDraft().framesPerSecond, 24);
    // 300 wide, 460.5 of content with the tip rounded up, 12 points above the selection.
    EXPECT_EQ(s.chrome->settingsFrames, (std::vector<ScreenshotRect>{{150, 412, 300, 461}}));
    EXPECT_THAT(*s.calls, ElementsAre("panel.suspendGrab", "chrome.settings"));
    s.calls->clear();
    // The overlay takes the keyboard back, which the window manager would give to the
    // window beneath the frozen screen.
    s.controller->recording()->closePopover();
    EXPECT_THAT(*s.calls, ElementsAre("settings.dropped", "panel.takeKeyboard"));
    EXPECT_FALSE(s.controller->recording()->popoverShown());
}

// A click on the frozen screen while the popover is open gives the overlay the keyboard.
TEST(RecordPopover, EscapeInTheOverlayClosesItAndTheOverlayKeepsTheKeyboard) {
    Recorder s;
    s.annotate({100, 100, 400, 300});
    s.controller->openRecordPopover();
    ASSERT_FALSE(s.chrome->settings.isNull());
    s.calls->clear();
    EXPECT_FALSE(s.controller->handleKey({0, 0, "a", false})) << "other keys are left alone";
    EXPECT_TRUE(s.controller->handleKey({53, 0, "", false}));
    EXPECT_FALSE(s.controller->recording()->popoverShown());
    EXPECT_TRUE(s.chrome->settings.isNull());
    EXPECT_THAT(*s.calls, ElementsAre("settings.dropped", "panel.takeKeyboard"));
    EXPECT_TRUE(s.controller->handleKey({53, 0, "", false}));
    EXPECT_EQ(s.controller->phase(), Phase::idle);
}

TEST(RecordPopover, OnlyTheSoundAndZoomChoicesAreStoredBeforeTheStart) {
    Recorder s;
    AppState& store = s.withStore();
    s.annotate({100, 100, 400, 300});
    s.controller->openRecordPopover();
    s.controller->recording()->setDraftField<&ScreenRecordSettings::framesPerSecond>(60);
    s.controller->recording()->setDraftField<&ScreenRecordSettings::recordSystemAudio>(true);
    s.controller->recording()->setDraftField<&ScreenRecordSettings::autoZoomIntensity>(
        ScreenRecordAutoZoomIntensity::strong);
    s.controller->recording()->closePopover();
    s.controller->openRecordPopover();
    EXPECT_EQ(s.controller->recordDraft().framesPerSecond, 15);
    EXPECT_TRUE(s.controller->recordDraft().recordSystemAudio);
    EXPECT_EQ(store.settings().screenRecordSettings.autoZoomIntensity, ScreenRecordAutoZoomIntensity::strong);
    // The duration box stores a clamped value, never rounded.
    s.controller->recording()->setDuration(29.6);
    EXPECT_EQ(s.controller->recordDraft().durationSeconds, 29.6);
    s.controller->recording()->setDuration(5000);
    EXPECT_EQ(s.controller->recordDraft().durationSeconds, 1800);
}

TEST(RecordPopover, TurningZoomOnRemovesTheTipForGoodAndShrinksThePanelFromTheTop) {
    for (const bool fromTip : {false, true}) {
        SCOPED_TRACE(fromTip ? "试试" : "switch");
        Recorder s;
        AppState& store = s.withStore();
        s.annotate({100, 100, 400, 300});
        s.controller->openRecordPopover();
        ASSERT_TRUE(s.controller->showsAutoZoomTip());
        QWindow& panel = *s.chrome->settings;
        const QRect before = panel.geometry();
        if (fromTip) {
            s.controller->enableAutoZoomFromTip();
        } else {
            s.controller->setAutoZoomEnabled(true);
        }
        EXPECT_FALSE(s.controller->showsAutoZoomTip());
        EXPECT_TRUE(store.settings().screenRecordSettings.autoZoomTipDismissed);
        EXPECT_TRUE(store.settings().screenRecordSettings.autoZoomEnabled);
        EXPECT_EQ(panel.geometry(), QRect(before.x(), before.y(), 300, 400));
        EXPECT_EQ(s.controller->statusMessage(),
                  fromTip ? std::optional<std::string>("已开启自动运镜，可在面板里调整镜头和灵敏度") : std::nullopt);
    }
}

TEST(RecordPopover, WithoutAStoreTheDraftStartsFromTheDefaultsAndNothingIsWritten) {
    Recorder s;
    s.annotate({100, 100, 400, 300});
    ScreenRecordSettings changed;
    changed.framesPerSecond = 60;
    s.controller->recording()->setDraft(changed);
    s.controller->openRecordPopover();
    EXPECT_EQ(s.controller->recordDraft(), ScreenRecordSettings::defaults());
    s.controller->recording()->setDraftField<&ScreenRecordSettings::recordSystemAudio>(true);
    EXPECT_TRUE(s.controller->recordDraft().recordSystemAudio);
}

TEST(RecordPopover, TheMicrophoneIsAskedForOnceAndAnAnswerAfterTheCloseStillCounts) {
    Recorder s;
    AppState& store = s.withStore();
    s.annotate({100, 100, 400, 300});
    s.controller->openRecordPopover();
    s.controller->setRecordMicrophone(true);
    EXPECT_FALSE(s.controller->recordDraft().recordMicrophone);
    EXPECT_EQ(s.microphone->asked, 1);
    s.microphone->reply(false);
    EXPECT_FALSE(store.settings().screenRecordSettings.recordMicrophone);
    EXPECT_EQ(s.controller->statusMessage(), "没有可用的麦克风，请在系统的声音设置中检查输入设备。");

    s.controller->setRecordMicrophone(true);
    s.controller->recording()->closePopover();
    s.microphone->reply(true);
    EXPECT_TRUE(store.settings().screenRecordSettings.recordMicrophone);
    EXPECT_TRUE(s.controller->recordDraft().recordMicrophone);
    // Once a microphone answered, the switch turns on at once.
    s.controller->setRecordMicrophone(false);
    s.controller->setRecordMicrophone(true);
    EXPECT_EQ(s.microphone->asked, 2);
    EXPECT_TRUE(store.settings().screenRecordSettings.recordMicrophone);
}

// A loading engine would take a processor from the recording's first frames; letting a
// loaded one go costs its process's teardown then too, so it goes with the capture.
TEST(RecordPopover, TheStartClosesItRecordsFromTheDraftAndStopsTheTextEnginesLoad) {
    Recorder s;
    s.annotate({100, 100, 400, 300});
    s.panel->showFrame();
    ASSERT_EQ(s.recognizer->preparations().size(), 1U);
    const std::stop_token loading = s.recognizer->preparations().front().stop;
    s.controller->openRecordPopover();
    EXPECT_FALSE(loading.stop_requested());
    const int releasedBefore = s.recognizer->releases();
    s.controller->beginRecordingFromPopover();
    EXPECT_FALSE(s.controller->recording()->popoverShown());
    EXPECT_TRUE(s.chrome->settings.isNull());
    EXPECT_EQ(s.controller->phase(), Phase::countdown);
    EXPECT_TRUE(loading.stop_requested()) << "the engine's load goes on beside the recording";
    EXPECT_EQ(s.recognizer->releases(), releasedBefore) << "a loaded engine goes in the first frames";
    s.controller->cancelRecording();
    EXPECT_EQ(s.recognizer->releases(), releasedBefore + 1) << "the capture ended and kept its engine";

    // On a busy machine the overlay's first frame may come after the recording started.
    Recorder late;
    late.annotate({100, 100, 400, 300});
    late.controller->openRecordPopover();
    late.controller->beginRecordingFromPopover();
    late.panel->showFrame();
    EXPECT_TRUE(late.recognizer->preparations().empty());
}

} // namespace
} // namespace tavrilune::testing
