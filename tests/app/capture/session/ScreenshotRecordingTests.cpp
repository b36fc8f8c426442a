#include "app/capture/session/ScreenshotRecording.h"

#include <gtest/gtest.h>

namespace tavrilune::testing {
namespace {

TEST(ScreenshotRecording, TheHUDStatusFollowsThePhaseAndTheValuesItShows) {
    ScreenshotRecording recording;
    int changes = 0;
    QObject::connect(&recording, &ScreenshotRecording::hudStatusChanged, [&] { ++changes; });
    EXPECT_EQ(recording.hudStatus(), "录屏");

    recording.setPhase(CaptureInteractionState::countdown);
    EXPECT_EQ(recording.hudStatus(), "准备中…");
    recording.setCountdownValue(3);
    EXPECT_EQ(recording.property("hudStatus").toString(), QString::fromUtf8("准备中 · 3"));

    recording.setPhase(CaptureInteractionState::recording);
    struct Case {
        double elapsed;
        double total;
        const char* expected;
    };
    for (const Case& step : {Case{5, 30, "5s / 30s"}, Case{31, 30, "30s / 30s"}, Case{0, 0, "0s / 0s"},
                             Case{-2, 100, "0s / 1:40"}, Case{42.9, 100, "42s / 1:40"}}) {
        recording.setProgress(step.elapsed, step.total - step.elapsed, step.total);
        EXPECT_EQ(recording.hudStatus(), step.expected);
    }
    EXPECT_DOUBLE_EQ(recording.property("elapsed").toDouble(), 42.9);
    EXPECT_DOUBLE_EQ(recording.property("remaining").toDouble(), 57.1);

    // Exporting shows the status message, and its own words without one.
    recording.setPhase(CaptureInteractionState::exporting);
    EXPECT_EQ(recording.hudStatus(), "导出中…");
    recording.setStatusMessage("正在导出 42%");
    EXPECT_EQ(recording.hudStatus(), "正在导出 42%");
    recording.setStatusMessage("");
    EXPECT_EQ(recording.hudStatus(), "导出中…");
    EXPECT_EQ(changes, 11);

    recording.setProgress(42.9, 100 - 42.9, 100);
    recording.setPhase(CaptureInteractionState::exporting);
    EXPECT_EQ(changes, 11) << "nothing changed";
}

} // namespace
} // namespace tavrilune::testing
