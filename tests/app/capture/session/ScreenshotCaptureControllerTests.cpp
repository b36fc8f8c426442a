#include <filesystem>
#include <fstream>

#include <QGuiApplication>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/support/fake/ManualClock.h"
#include "core/support/fake/ManualExecutor.h"
#include "tests/app/capture/session/CaptureSessionFixture.h"
#include "tests/app/capture/session/RecordingFixture.h"

namespace tavrilune::testing {
namespace {

using ::testing::ElementsAre;

// One offscreen application for the whole program: the chrome slots hold real windows.
class OffscreenApplication final : public ::testing::Environment {
public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        application_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    void TearDown() override { application_.reset(); }

private:
    int argc_ = 1;
    char name_[8] = "tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> application_;
};
const auto* const kApplication = ::testing::AddGlobalTestEnvironment(new OffscreenApplication);

TEST(ScreenshotCaptureStart, OpensOneSessionFromTheNewestStartOnly) {
    Session s;
    s.controller->start(false);
    s.controller->start(false);
    ASSERT_EQ(s.grabber->pending.size(), 2u);
    s.grabber->answer(Session::image());
    EXPECT_EQ(s.controller->phase(), CaptureInteractionState::idle);
    EXPECT_EQ(s.panel->opens, 0);
    s.grabber->answer(Session::image());
    EXPECT_EQ(s.controller->phase(), CaptureInteractionState::selecting);
    EXPECT_EQ(s.panel->opens, 1);
    EXPECT_NE(s.panel->pointerFilter(), nullptr);
    EXPECT_THAT(s.lines, ElementsAre(std::pair{DiagnosticLogLevel::info,
                                               std::string("capture began ocr=false size=1920x1080")}));
    EXPECT_EQ(s.cursors->current, std::nullopt);
}

// The old overlay must not be in the new picture: while choosing a region, a new start
// unmaps it and reads the screen once the windows beneath have drawn again. While
// annotating the start is ignored and nothing annotated is lost.
TEST(ScreenshotCaptureStart, AStartWhileChoosingReadsTheScreenWithoutTheOverlayAndOneWhileAnnotatingIsIgnored) {
    Session s;
    s.open();
    s.controller->start(true);
    EXPECT_TRUE(s.panel->ignoresMouseEvents()) << "the overlay is unmapped first";
    EXPECT_TRUE(s.grabber->pending.empty());
    s.scheduler->advance(ScreenshotCaptureController::restartSettleSeconds / 2);
    EXPECT_TRUE(s.grabber->pending.empty()) << "read before the screen has settled";
    s.scheduler->advance(ScreenshotCaptureController::restartSettleSeconds / 2);
    ASSERT_EQ(s.grabber->pending.size(), 1u);
    s.grabber->answer(Session::image());
    EXPECT_EQ(s.controller->phase(), CaptureInteractionState::selecting);
    EXPECT_EQ(s.panel->opens, 2);
    EXPECT_FALSE(s.panel->ignoresMouseEvents()) << "the new session's overlay is shown";

    // Escape during the pause ends the session and the pending start with it.
    s.controller->start(false);
    s.controller->cancel();
    s.scheduler->advance(ScreenshotCaptureController::restartSettleSeconds);
    EXPECT_TRUE(s.grabber->pending.empty());
    EXPECT_EQ(s.controller->phase(), CaptureInteractionState::idle);

    Session annotating;
    annotating.annotate({100, 100, 400, 300});
    annotating.drag({150, 150}, {300, 300});
    ASSERT_EQ(annotating.controller->document()->annotations().size(), 1u);
    annotating.lines.clear();
    for (const bool ocr : {false, true}) {
        annotating.controller->start(ocr);
        annotating.scheduler->advance(ScreenshotCaptureController::restartSettleSeconds);
    }
    EXPECT_TRUE(annotating.grabber->pending.empty());
    EXPECT_FALSE(annotating.panel->ignoresMouseEvents());
    EXPECT_EQ(annotating.controller->phase(), CaptureInteractionState::annotating);
    EXPECT_EQ(annotating.controller->document()->annotations().size(), 1u);
    EXPECT_TRUE(annotating.lines.empty());
}

TEST(ScreenshotCaptureStart, CancelDuringTheGrabLeavesNoSession) {
    Session s;
    s.open();
    s.controller->start(true);
    s.scheduler->advance(ScreenshotCaptureController::restartSettleSeconds);
    ASSERT_EQ(s.grabber->pending.size(), 1u);
    s.controller->cancel();
    s.grabber->answer(Session::image());
    EXPECT_EQ(s.controller->phase(), CaptureInteractionState::idle);
    EXPECT_FALSE(s.panel->isOpen);
    EXPECT_EQ(s.panel->pointerFilter(), nullptr);
}

TEST(ScreenshotCaptureStart, RefusalsChangeNothingButTheirMessage) {
    Session s;
    s.controller->setPhase(CaptureInteractionState::recording);
    s.controller->start(false);
    EXPECT_TRUE(s.grabber->pending.empty());
    EXPECT_EQ(s.controller->statusMessage(), "录制、长截图或导出中，请先结束当前任务。");
    EXPECT_THAT(s.lines,
                ElementsAre(std::pair{DiagnosticLogLevel::warn, std::string("start denied=busy phase=recording")}));

    Session saving;
    saving.annotate({100, 100, 400, 300});
    saving.controller->exporter()->save();
    saving.lines.clear();
    saving.controller->start(false);
    EXPECT_TRUE(saving.grabber->pending.empty());
    EXPECT_EQ(saving.controller->statusMessage(), std::nullopt);
    EXPECT_TRUE(saving.lines.empty());
}

TEST(ScreenshotCaptureStart, ScreenReadFailuresExplainAndAskForThePermissionsPageOnce) {
    Session denied;
    denied.canRead = false;
    denied.controller->start(false);
    EXPECT_TRUE(denied.grabber->pending.empty());
    EXPECT_EQ(denied.controller->statusMessage(), "X 服务器不允许读取屏幕，无法截图。");
    EXPECT_EQ(denied.permissionCalls, 1);
    EXPECT_EQ(denied.lines.back().second, "start denied=screenCapture");

    // A failed grab while a session is open keeps that session, with the message and its
    // overlay back on the screen.
    Session failed;
    failed.open();
    failed.controller->pointerDown({10, 10});
    failed.controller->start(false);
    failed.scheduler->advance(ScreenshotCaptureController::restartSettleSeconds);
    failed.calls->clear();
    failed.grabber->answer(std::nullopt);
    EXPECT_THAT(*failed.calls, ElementsAre("panel.restore"));
    EXPECT_EQ(failed.controller->phase(), CaptureInteractionState::selecting);
    failed.controller->pointerDragged({200, 200});
    EXPECT_EQ(failed.controller->selection()->draft(), (ScreenshotRect{10, 10, 190, 190})) << "the drag goes on";
    EXPECT_EQ(failed.controller->statusMessage(), "截取屏幕失败：无法从 X 服务器读取屏幕图像。");
    EXPECT_EQ(failed.permissionCalls, 1);
    EXPECT_EQ(failed.lines.back(), (std::pair{DiagnosticLogLevel::error, std::string("capture failed=noImage")}));
}

TEST(ScreenshotCaptureStart, WithoutAStateStoreUsesTheDefaults) {
    Session s;
    s.open();
    EXPECT_EQ(s.controller->pinHotKeyDisplay(), "Ctrl+P");
    EXPECT_EQ(s.controller->copyHotKeyDisplay(), "Ctrl+C");
    const ScreenshotStyle style = s.controller->currentSessionStyle();
    EXPECT_EQ(style, ScreenshotStyle::make(ScreenshotStyle::defaults()));
    EXPECT_EQ(s.controller->document()->toolSizeDisplayKey(), "1920x1080@1x");

    // Colours are picked as hex.
    s.controller->selectWindow({100, 100, 300, 200});
    s.desktop->pointer = {150, 150};
    s.controller->toggleColorPicker();
    const std::optional<std::string> picked = s.controller->pickedColorDisplayString();
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->front(), '#');
}

TEST(ScreenshotCaptureStart, APointerOnTheSharedEdgeBelongsToTheScreenItStartsOn) {
    Session s;
    s.desktop->pointer = {1920, 500};
    s.controller->start(false);
    ASSERT_EQ(s.grabber->pending.size(), 1u);
    EXPECT_EQ(s.grabber->pending.front().first.screen.id, 2u);
    s.grabber->answer(Session::image());
    EXPECT_EQ(s.controller->screenFrame(), (ScreenshotRect{1920, 0, 1920, 1080}));
}

TEST(ScreenshotCaptureSelection, ClickOrDragByDistance) {
    Session s;
    s.open();
    // 3.9 points apart: a click picks the window under the press.
    s.click({150, 150}, {153.9, 150});
    EXPECT_EQ(s.controller->phase(), CaptureInteractionState::annotating);
    EXPECT_EQ(s.controller->selection()->rect(), (ScreenshotRect{100, 100, 300, 200}));
    EXPECT_EQ(s.cursors->current, CaptureCursor::arrow);

    Session drag;
    drag.open();
    drag.controller->pointerDown({600, 600});
    drag.controller->pointerDragged({604, 640});
    drag.controller->pointerUp({604, 640});
    EXPECT_EQ(drag.controller->phase(), CaptureInteractionState::annotating);
    EXPECT_EQ(drag.controller->selection()->rect(), (ScreenshotRect{600, 600, 4, 40}));
}

TEST(ScreenshotCaptureSelection, AThinDragStaysSelecting) {
    Session s;
    s.open();
    s.controller->pointerDown({600, 900});
    s.controller->pointerDragged({700, 903});
    s.controller->pointerUp({700, 903});
    EXPECT_EQ(s.controller->phase(), CaptureInteractionState::selecting);
    EXPECT_EQ(s.controller->selection()->rect(), std::nullopt);
    EXPECT_EQ(s.controller->selection()->draft(), std::nullopt);
}

TEST(ScreenshotCaptureSelection, AWindowPastTheEdgeIsClippedAndADragNeverLeavesTheScreen) {
    Session s;
    s.open();
    s.click({1500, 500}, {1500, 500});
    EXPECT_EQ(s.controller->selection()->rect(), (ScreenshotRect{1000, 300, 920, 500}));

    Session drag;
    drag.open();
    drag.controller->pointerDown({1800, 900});
    drag.controller->pointerDragged({2500, 1400});
    const auto draft = drag.controller->selection()->draft();
    ASSERT_TRUE(draft);
    EXPECT_LE(draft->maxX(), 1920);
    EXPECT_LE(draft->maxY(), 1080);
}

// Moves the pointer onto the small window and lets a detection find `element` there.
void findElement(Session& s, Point point, ScreenshotRect element) {
    s.controller->pointerMoved(point);
    s.scheduler->advance(0.14);
    s.detection->answer(element);
}

TEST(ScreenshotCaptureSelection, AStableElementClickSelectsItAndADriftedOneIsAWindowPick) {
    const ScreenshotRect button{140, 140, 40, 20};
    Session s;
    s.open();
    findElement(s, {150, 150}, button);
    s.click({153, 150}, {153, 150});
    EXPECT_EQ(s.controller->selection()->rect(), button);

    Session drifted;
    drifted.open();
    findElement(drifted, {150, 150}, button);
    drifted.click({153.01, 150}, {153.01, 150});
    EXPECT_EQ(drifted.controller->selection()->rect(), (ScreenshotRect{100, 100, 300, 200}));
}

TEST(ScreenshotCaptureDetection, RunsOnceAfterThePointerSettles) {
    Session s;
    s.open();
    s.controller->pointerMoved({150, 150});
    s.scheduler->advance(0.1);
    s.controller->pointerMoved({151, 150});
    s.scheduler->advance(0.139);
    EXPECT_TRUE(s.detection->pending.empty());
    s.scheduler->advance(0.001);
    ASSERT_EQ(s.detection->pending.size(), 1u);
    const UIElementDetectionRequest& request = s.detection->pending.front().first;
    EXPECT_EQ(request.point, (Point{151, 150}));
    EXPECT_EQ(request.processID, 77);
    EXPECT_EQ(request.windowRect, (ScreenshotRect{100, 100, 300, 200}));
    EXPECT_EQ(request.accessibilityScreenTop, 1080);
}

TEST(ScreenshotCaptureDetection, NearbyMovesKeepTheElementAndFartherOnesLookAgain) {
    const ScreenshotRect button{140, 140, 40, 20};
    Session s;
    s.open();
    findElement(s, {150, 150}, button);
    s.controller->pointerMoved({152, 150});
    s.scheduler->advance(10);
    EXPECT_TRUE(s.detection->pending.empty()) << "a move within the drift asks nothing";

    s.controller->pointerMoved({154, 150});
    EXPECT_EQ(s.controller->selection()->hoverUIElement(), button) << "kept until the next answer";
    s.scheduler->advance(0.14);
    ASSERT_EQ(s.detection->pending.size(), 1u);
    s.detection->answer(std::nullopt);
    EXPECT_EQ(s.controller->selection()->hoverUIElement(), std::nullopt);

    // Onto the bare desktop: the outline goes at once.
    findElement(s, {160, 150}, button);
    s.controller->pointerMoved({700, 900});
    EXPECT_EQ(s.controller->selection()->hoverUIElement(), std::nullopt);
}

TEST(ScreenshotCaptureDetection, AResultAfterAFurtherMoveIsDropped) {
    Session s;
    s.open();
    s.controller->pointerMoved({150, 150});
    s.scheduler->advance(0.14);
    s.controller->pointerMoved({150, 151});
    s.detection->answer(ScreenshotRect{140, 140, 40, 20});
    EXPECT_EQ(s.controller->selection()->hoverUIElement(), std::nullopt);
}

TEST(ScreenshotCaptureDetection, AnEmptyResultIsNotAskedAgainUntilThePointerMoves) {
    Session s;
    s.open();
    s.controller->pointerMoved({150, 150});
    s.scheduler->advance(0.14);
    s.detection->answer(std::nullopt);
    s.scheduler->advance(10);
    EXPECT_TRUE(s.detection->pending.empty());

    s.controller->pointerMoved({160, 160});
    s.scheduler->advance(0.14);
    ASSERT_EQ(s.detection->pending.size(), 1u);
    EXPECT_EQ(s.detection->pending.front().first.point, (Point{160, 160}));
}

TEST(ScreenshotCaptureDetection, APressOffTheElementSuppressesDetectionUntilTheReset) {
    Session s;
    s.open();
    s.controller->pointerDown({700, 900});
    s.controller->pointerUp({700, 900});
    s.controller->pointerMoved({150, 150});
    s.scheduler->advance(1);
    EXPECT_TRUE(s.detection->pending.empty());
    s.controller->resetUIElementRecognition();
    s.controller->pointerMoved({151, 150});
    s.scheduler->advance(0.14);
    EXPECT_EQ(s.detection->pending.size(), 1u);
}

TEST(ScreenshotCaptureTeardown, CancelStopsTheRecordingThenTakesDownItsWindowsThenTheOverlay) {
    Recorder s;
    s.record(Recorder::settings());
    ASSERT_EQ(s.controller->phase(), CaptureInteractionState::recording);
    s.script->calls = s.calls;
    s.calls->clear();
    s.controller->cancel();
    EXPECT_THAT(*s.calls, ElementsAre("record.cancel", "frame.dropped", "hud.dropped", "panel.close"));
    EXPECT_EQ(s.controller->phase(), CaptureInteractionState::idle);
}

TEST(ScreenshotCaptureTeardown, TearingDownTwiceLeavesAnEmptyIdleControllerThatIgnoresTheOldSession) {
    Session s;
    s.open();
    s.controller->pointerMoved({150, 150});
    s.scheduler->advance(0.14);
    ASSERT_EQ(s.detection->pending.size(), 1u);
    s.click({150, 150}, {150, 150});
    s.controller->cancel();
    s.controller->cancel();
    EXPECT_EQ(s.controller->phase(), CaptureInteractionState::idle);
    EXPECT_EQ(s.controller->selection()->rect(), std::nullopt);
    EXPECT_FALSE(s.controller->screenImage());
    EXPECT_TRUE(s.controller->screenPreviewImage().isNull());
    EXPECT_EQ(s.panel->pointerFilter(), nullptr);
    EXPECT_EQ(s.cursors->current, CaptureCursor::arrow);
    EXPECT_EQ(std::count(s.calls->begin(), s.calls->end(), "panel.close"), 1);
    // Leaving the chrome again is harmless.
    s.controller->leaveClickThroughRecordingChrome(false);
    s.controller->leaveClickThroughScrollingChrome(false);

    // The detection asked for in the torn-down session answers into the next one.
    s.open();
    s.scheduler->advance(0.14);
    s.detection->answer(ScreenshotRect{140, 140, 40, 20});
    EXPECT_EQ(s.controller->selection()->hoverUIElement(), std::nullopt);
}

TEST(ScreenshotCaptureTeardown, ASecondSessionBuildsItsViewAfresh) {
    Session s;
    s.open();
    s.controller->cancel();
    s.open();
    EXPECT_EQ(s.panel->opens, 2);
    EXPECT_EQ(s.controller->statusMessage(), std::nullopt);
}

TEST(ScreenshotCaptureTeardown, DiscardingAResultDeletesItsFilesOnAWorker) {
    const auto folder = std::filesystem::temp_directory_path() / "capture-discard-test";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "spool");
    std::ofstream(folder / "movie.mp4") << "x";
    std::ofstream(folder / "spool" / "0.frame") << "x";
    std::ofstream(folder / "other.mp4") << "x";

    Session s;
    s.controller->discardRecordingResult(std::nullopt);
    EXPECT_TRUE(s.detached.empty());
    s.controller->discardRecordingResult(
        ScreenRecordSession::Result{folder / "movie.mp4", ScreenRecordFrameSpoolResult{{}, folder / "spool"}});
    s.controller->discardRecordingResult(ScreenRecordSession::Result{folder / "other.mp4", std::nullopt});
    EXPECT_TRUE(std::filesystem::exists(folder / "movie.mp4"));
    ASSERT_EQ(s.detached.size(), 2u);
    s.detached[0]();
    EXPECT_FALSE(std::filesystem::exists(folder / "movie.mp4"));
    EXPECT_FALSE(std::filesystem::exists(folder / "spool"));
    EXPECT_TRUE(std::filesystem::exists(folder / "other.mp4"));
    s.detached[1]();
    EXPECT_FALSE(std::filesystem::exists(folder / "other.mp4"));
    std::filesystem::remove_all(folder);
}

TEST(ScreenshotCaptureKeys, EscapeCancelsAndReturnPicksTheHoveredWindow) {
    Session s;
    s.open();
    s.controller->pointerMoved({150, 150});
    EXPECT_TRUE(s.controller->handleKey({36, 0, "\r", false}));
    EXPECT_EQ(s.controller->selection()->rect(), (ScreenshotRect{100, 100, 300, 200}));
    EXPECT_TRUE(s.controller->handleKey({53, 0, "", true}));
    EXPECT_EQ(s.controller->phase(), CaptureInteractionState::annotating);
    EXPECT_TRUE(s.controller->handleKey({53, 0, "", false}));
    EXPECT_EQ(s.controller->phase(), CaptureInteractionState::idle);
    EXPECT_FALSE(s.controller->handleKey({53, 0, "", false}));
}

} // namespace
} // namespace tavrilune::testing
