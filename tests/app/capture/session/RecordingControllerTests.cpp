#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/app/capture/session/RecordingFixture.h"

namespace tavrilune::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using Phase = CaptureInteractionState;
using Controller = ScreenshotCaptureController;

TEST(RecordingStart, PersistsTheClampedDraftAndRecordsThatLong) {
    for (const auto& [draft, recorded] : {std::pair{0.5, 1.0}, std::pair{4000.0, 1800.0}, std::pair{12.0, 12.0}}) {
        SCOPED_TRACE(draft);
        Recorder s;
        AppState& store = s.withStore();
        ScreenRecordSettings settings = Recorder::settings();
        settings.durationSeconds = draft;
        s.record(settings);
        EXPECT_EQ(store.settings().screenRecordSettings.durationSeconds, recorded);
        EXPECT_EQ(s.controller->recordDraft().durationSeconds, recorded);
        ASSERT_EQ(s.script->starts.size(), 1u);
        EXPECT_EQ(s.script->starts[0].settings.durationSeconds, recorded);
        EXPECT_EQ(s.controller->recording()->totalDuration(), recorded);
        EXPECT_EQ(s.controller->recording()->remaining(), recorded);
    }
}

TEST(RecordingStart, CountsDownThreeTwoOneWhileTheHeldSessionGetsReadyThenLetsItGo) {
    Recorder s;
    s.script->calls = s.calls;
    s.record(Recorder::settings(true), {100, 200, 400, 300});
    // Before the first second the overlay is away, the chrome is up and the session gets
    // ready, held until the countdown ends.
    EXPECT_TRUE(s.panel->ignoresMouseEvents());
    EXPECT_EQ(s.controller->phase(), Phase::countdown);
    EXPECT_EQ(s.controller->recording()->hudStatus(), "准备中 · 3");
    EXPECT_EQ(s.sessionsMade, 1);
    ASSERT_EQ(s.script->starts.size(), 1u);
    EXPECT_TRUE(s.script->holding);
    EXPECT_FALSE(s.script->released);
    EXPECT_EQ(s.chrome->ringFrames, (std::vector<ScreenshotRect>{{97, 197, 406, 306}}));
    ASSERT_FALSE(s.chrome->countdowns.empty());
    EXPECT_EQ(s.chrome->countdowns.back(), (std::pair{ScreenshotRect{240, 290, 120, 120}, 3}));

    s.scheduler->advance(1);
    EXPECT_EQ(s.controller->recording()->hudStatus(), "准备中 · 2");
    s.scheduler->advance(1);
    EXPECT_EQ(s.controller->recording()->countdownValue(), 1);
    s.calls->clear();
    s.scheduler->advance(1);
    EXPECT_EQ(s.controller->phase(), Phase::recording);
    EXPECT_EQ(s.sessionsMade, 1);
    // The countdown is off the screen before the session's clock starts.
    EXPECT_THAT(*s.calls, ElementsAre("countdown.dropped", "chrome.sync", "record.release"));
    EXPECT_TRUE(s.script->released);
    ASSERT_EQ(s.script->starts.size(), 1u);
    EXPECT_EQ(s.script->starts[0].selection, (ScreenshotRect{100, 200, 400, 300}));
    EXPECT_EQ(s.script->starts[0].screenFrame, (Rect{{0, 0}, {1920, 1080}}));
    EXPECT_EQ(s.script->starts[0].displayID, 1u);
}

TEST(RecordingStart, WithoutTheCountdownRecordsAtOnceAndTheHUDReadsRecordingUntilThen) {
    Recorder s;
    s.record(Recorder::settings());
    EXPECT_EQ(s.chrome->hudStatusAtShow, std::vector<std::string>{"录屏"});
    EXPECT_TRUE(s.chrome->countdowns.empty());
    EXPECT_EQ(s.controller->phase(), Phase::recording);
    EXPECT_EQ(s.controller->recording()->hudStatus(), "0s / 5s");
    s.script->starts[0].onProgress(2.4, 2.6);
    EXPECT_EQ(s.controller->recording()->hudStatus(), "2s / 5s");
}

TEST(RecordingStart, TheHUDSaysWhichAskedForSoundRecordsNothingUntilTheNextRecording) {
    Recorder s;
    s.record(Recorder::settings());
    ASSERT_TRUE(s.script->audioUnavailable);
    s.script->audioUnavailable(AudioSource::system);
    EXPECT_EQ(s.controller->recording()->hudStatus(), "0s / 5s · 系统声音不可用");
    s.script->audioUnavailable(AudioSource::microphone);
    EXPECT_EQ(s.controller->recording()->hudStatus(), "0s / 5s · 系统声音和麦克风不可用");

    const auto stale = s.script->audioUnavailable;
    s.controller->cancel();
    s.settle();
    s.record(Recorder::settings());
    EXPECT_EQ(s.controller->recording()->hudStatus(), "0s / 5s");
    stale(AudioSource::microphone);
    EXPECT_EQ(s.controller->recording()->hudStatus(), "0s / 5s") << "an ended recording's report";
    s.script->audioUnavailable(AudioSource::microphone);
    EXPECT_EQ(s.controller->recording()->hudStatus(), "0s / 5s · 麦克风不可用");
}

TEST(RecordingStart, NothingOutsideAnnotatingOrWithoutASelection) {
    Recorder s;
    s.open();
    s.controller->beginRecordingFromPopover();
    EXPECT_EQ(s.controller->phase(), Phase::selecting);
    EXPECT_TRUE(s.chrome->hudFrames.empty());
}

TEST(RecordingStart, TheDisplayIsTheScreensPlaceInTheListPlusOne) {
    const PanelScreen first = screenAt(1, 0, 1920, 1080);
    const PanelScreen second = screenAt(2, 1920, 1920, 1080);
    EXPECT_EQ(Controller::recordingDisplayID({1920, 0, 1920, 1080}, {first, second}, first), 2u);
    EXPECT_EQ(Controller::recordingDisplayID({0, 0, 1920, 1080}, {first, second}, first), 1u);
    EXPECT_EQ(Controller::recordingDisplayID({2000, 10, 100, 100}, {first, second}, first), 2u);
    // No screen shows it: the primary screen's.
    EXPECT_EQ(Controller::recordingDisplayID({9000, 0, 100, 100}, {first, second}, second), 2u);

    Recorder s;
    s.desktop->pointer = {2500, 500};
    s.record(Recorder::settings(), {2000, 100, 300, 200});
    ASSERT_EQ(s.script->starts.size(), 1u);
    EXPECT_EQ(s.script->starts[0].displayID, 2u);
}

TEST(RecordingCancel, EscapeInTheCountdownCancelsTheHeldSessionAndEndsIdle) {
    Recorder s;
    s.record(Recorder::settings(true));
    s.controller->cancelRecording(true);
    s.scheduler->advance(5);
    s.settle();
    EXPECT_EQ(s.controller->phase(), Phase::idle);
    EXPECT_EQ(s.script->cancels, 1);
    EXPECT_FALSE(s.script->released);
    EXPECT_EQ(s.controller->statusMessage(), std::nullopt);
    EXPECT_FALSE(s.panel->isOpen);
    EXPECT_TRUE(s.chrome->hud.isNull());
    EXPECT_TRUE(s.chrome->countdown.isNull());
}

TEST(RecordingCancel, StopEarlyOnlyWhileRecordingAndLateProgressChangesNothing) {
    Recorder s;
    s.record(Recorder::settings(true));
    s.controller->stopRecordingEarly();
    s.scheduler->advance(3);
    ASSERT_EQ(s.controller->phase(), Phase::recording);
    s.controller->stopRecordingEarly();
    EXPECT_EQ(s.script->stops, 1);
    s.script->starts[0].onProgress(1, 4);
    EXPECT_EQ(s.controller->recording()->elapsed(), 1);

    s.controller->cancel();
    s.script->starts[0].onProgress(3, 2);
    EXPECT_EQ(s.controller->recording()->elapsed(), 1);
    EXPECT_EQ(s.script->cancels, 1);
    s.settle();
    EXPECT_EQ(s.controller->phase(), Phase::idle);
    EXPECT_EQ(s.controller->statusMessage(), std::nullopt);
}

TEST(RecordingFailure, AStreamThatEndedEarlyOrAFullDiskKeepsTheFileInTheRecordingsFolderAndSaysWhere) {
    using SessionError = ScreenRecordSession::SessionError;
    struct Case {
        const char* what;
        SessionError (*error)(const std::string& kept);
        std::string text; // before the kept path
    };
    for (const Case& test : {
             Case{"stream",
                  [](const std::string& kept) { return SessionError::streamEndedEarly("无法读取屏幕", kept); },
                  "录屏失败：录屏流提前中断：无法读取屏幕。临时文件已保留在 "},
             Case{"full disk",
                  [](const std::string& kept) { return SessionError::writerStopped("磁盘空间不足。", kept); },
                  "录屏失败：磁盘空间不足，录屏已提前停止。已录下的部分保留在 "},
         }) {
        SCOPED_TRACE(test.what);
        Recorder s;
        s.record(Recorder::settings());
        const std::filesystem::path movie = s.temporaryMP4();
        s.script->fail(std::make_exception_ptr(test.error(movie.string())));
        s.settle();
        const std::filesystem::path kept = s.home.path() / "Videos" / "Tavrilune" / movie.filename();
        EXPECT_EQ(s.controller->phase(), Phase::annotating);
        EXPECT_EQ(s.controller->statusMessage(), test.text + kept.string());
        EXPECT_EQ(s.posix->readFile(kept), "movie");
        EXPECT_FALSE(std::filesystem::exists(movie));
    }
}

TEST(RecordingFailure, ASessionErrorReturnsToTheEditorWithItsText) {
    Recorder s;
    s.record(Recorder::settings());
    s.calls->clear();
    s.script->fail(std::make_exception_ptr(ScreenRecordSession::SessionError::noDisplay()));
    EXPECT_EQ(s.controller->phase(), Phase::annotating);
    EXPECT_EQ(s.controller->statusMessage(),
              "录屏失败：" + ScreenRecordSession::SessionError::noDisplay().description());
    EXPECT_THAT(*s.calls, Contains("panel.restore"));
    EXPECT_TRUE(s.chrome->hud.isNull());
    EXPECT_EQ(s.controller->selection()->rect(), (ScreenshotRect{100, 100, 400, 300}));
}

TEST(RecordingResult, AStaleResultIsDeletedAndAKeyHintFollowsTheRecording) {
    Recorder s;
    s.record(Recorder::settings());
    const auto movie = s.temporaryMP4();
    s.controller->cancel();
    // The result arrives before the session's own cancellation.
    s.script->finish({movie, std::nullopt, std::nullopt, std::nullopt});
    s.settle();
    EXPECT_FALSE(std::filesystem::exists(movie));
    EXPECT_EQ(s.controller->phase(), Phase::idle);

    Recorder hinted;
    hinted.input->setKeyCaptureAvailable(false);
    hinted.overlay->start({0, 0, 10, 10}, true, true, false);
    ScreenRecordSettings settings = Recorder::settings(false, true);
    settings.showKeyHUD = true;
    hinted.record(settings);
    EXPECT_FALSE(hinted.controller->recording()->keyHUDUnavailable());
    hinted.script->finish({hinted.temporaryMP4(), std::nullopt, std::nullopt, std::nullopt});
    EXPECT_TRUE(hinted.controller->recording()->keyHUDUnavailable());
    EXPECT_EQ(hinted.controller->phase(), Phase::exporting);
    hinted.controller->cancel();
    hinted.settle();
    hinted.record(settings);
    EXPECT_FALSE(hinted.controller->recording()->keyHUDUnavailable());
}

TEST(RecordingHUDPlacement, StaysClearOfTheRecordedRegion) {
    // Two 1920 × 1080 screens side by side, the first with 25 points of panel at the top.
    const PanelScreen first{1, {0, 0, 1920, 1080}, {0, 0, 1920, 1055}, 1};
    const PanelScreen second = screenAt(2, 1920, 1920, 1080);
    const ScreenshotRect screen{0, 0, 1920, 1080};
    const ScreenshotRect usual{760, 1055 - 76 - 24, 400, 76};
    struct Case {
        const char* name;
        ScreenshotRect selection;
        std::vector<PanelScreen> screens;
        ScreenshotRect expected;
    };
    const Case cases[] = {
        {"clear of it", {100, 100, 400, 300}, {first, second}, usual},
        {"under it: beside the selection", {700, 500, 500, 480}, {first, second}, {750, 412, 400, 76}},
        {"whole screen: the second screen", screen, {first, second}, {1920 + 760, 1080 - 100, 400, 76}},
        {"whole screen of one: the usual place", screen, {first}, usual},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Controller::recordHUDFrame(c.selection, screen, c.screens, c.screens.front()), c.expected);
    }
}

} // namespace
} // namespace tavrilune::testing
