#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/recording/ScreenRecordAutoZoom.h"
#include "tests/app/capture/session/RecordingFixture.h"

namespace tavrilune::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using Phase = CaptureInteractionState;

// 12.34 s over a 1440 × 900 selection with 741 pointer samples and no clicks.
ScreenRecordTelemetry quietTelemetry() {
    ScreenRecordTelemetry telemetry;
    telemetry.duration = 12.34;
    telemetry.selectionWidth = 1440.7;
    telemetry.selectionHeight = 900.2;
    for (int sample = 0; sample < 741; ++sample) {
        telemetry.cursor.push_back({sample / 60.0, 0.5, 0.5});
    }
    return telemetry;
}

ScreenRecordAutoZoomSource sourceOf(ScreenRecordTelemetry telemetry) {
    ScreenRecordAutoZoomSource source;
    source.telemetry = std::move(telemetry);
    source.framesPerSecond = 30;
    source.outputWidth = 2880;
    source.outputHeight = 1800;
    return source;
}

std::vector<std::string> zoomLines(const Recorder& s) {
    std::vector<std::string> lines;
    for (const auto& [level, line] : s.lines) {
        if (line.starts_with("record autoZoom")) {
            lines.push_back(line);
        }
    }
    return lines;
}

std::vector<std::string> namesInIfAny(const fs::path& folder) {
    std::vector<std::string> names;
    if (fs::exists(folder)) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
    }
    return names;
}

TEST(AutoZoomPass, AnIdentityPlanWithoutOverlaysOnlyLogsItsPlan) {
    Recorder s;
    s.record(Recorder::settings());
    const fs::path movie = s.temporaryMP4();
    const ScreenRecordAutoZoomSource source = sourceOf(quietTelemetry());
    s.script->finish({movie, std::nullopt, source.telemetry, source});
    s.settle();
    const std::string summary =
        ScreenRecordAutoZoom::plan(source.telemetry, source.intensity, 30, tuning(source.sensitivity)).summary();
    EXPECT_EQ(zoomLines(s), (std::vector<std::string>{
                                "record autoZoom duration=12.3 size=1440x900 output=2880x1800 cursor=741 clicks=0 "
                                "intensity=standard sensitivity=standard " +
                                summary}));
    EXPECT_THAT(summary, ::testing::StartsWith("shots=0"));
    EXPECT_TRUE(s.renderer->calls.empty());
    ASSERT_EQ(s.reveal->revealed.size(), 1u);
    EXPECT_EQ(s.controller->phase(), Phase::idle);
}

TEST(AutoZoomPass, WithoutASourceTheRecordingIsExportedAsItIsAndOnlyADryRunIsLogged) {
    Recorder s;
    s.record(Recorder::settings());
    s.script->finish({s.temporaryMP4(), std::nullopt, quietTelemetry(), std::nullopt});
    s.settle();
    ASSERT_EQ(zoomLines(s).size(), 1u);
    EXPECT_THAT(zoomLines(s)[0], MatchesRegex("record autoZoom duration=12\\.3 size=1440x900 cursor=741 clicks=0 "
                                              "intensity=standard sensitivity=standard shots=0.*"));
    EXPECT_TRUE(s.renderer->calls.empty());

    Recorder bare;
    bare.record(Recorder::settings());
    bare.script->finish({bare.temporaryMP4(), std::nullopt, std::nullopt, std::nullopt});
    bare.settle();
    EXPECT_TRUE(zoomLines(bare).empty());
}

TEST(AutoZoomPass, PulsesAreRenderedUnderTheCompositingLineAndTheRenderIsExported) {
    Recorder s;
    s.clock->advance(100);
    s.record(Recorder::settings(false, true));
    const fs::path movie = s.temporaryMP4();
    ScreenRecordAutoZoomSource source = sourceOf(quietTelemetry());
    source.pulses = {{{}, 80, 60, ScreenRecordClickButton::left, 1.0}};
    s.script->finish({movie, std::nullopt, source.telemetry, source});
    // The prerender runs while the save dialog is open.
    ASSERT_EQ(s.dialogs->saves.size(), 1u);
    s.settle();
    ASSERT_EQ(s.renderer->calls.size(), 1u);
    EXPECT_EQ(s.renderer->calls[0].input, movie);
    EXPECT_THAT(s.renderer->calls[0].output.filename().string(),
                MatchesRegex("Tavrilune-AutoZoom-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.mp4"));
    EXPECT_EQ(s.renderer->calls[0].output.parent_path(), s.home.path() / "tmp");
    EXPECT_EQ(s.controller->statusMessage(), "正在合成画面… 100%");
    EXPECT_EQ(zoomLines(s).back(), "record autoZoom rendered seconds=0.0");

    const fs::path destination = s.home.path() / "chosen.mp4";
    s.dialogs->saves[0].answer(std::optional(destination));
    s.settle();
    EXPECT_EQ(PosixFileSystem().readFile(destination), "zoomed");
    EXPECT_FALSE(fs::exists(movie));
    EXPECT_FALSE(fs::exists(s.renderer->calls[0].output));
}

TEST(AutoZoomPass, ProgressReadsTheWaitingLineWithTheShareDone) {
    Recorder s;
    s.record(Recorder::settings(false, true));
    ScreenRecordAutoZoomSource source = sourceOf(quietTelemetry());
    source.keys = {{{}, "Ctrl+C", 1.0}};
    s.script->finish({s.temporaryMP4(), std::nullopt, source.telemetry, source});
    for (int round = 0; round < 2; ++round) {
        for (auto& job : std::exchange(s.detached, {})) {
            job();
        }
        s.executor->runOne();
    }
    EXPECT_EQ(s.controller->statusMessage(), "正在合成画面… 42%");
    s.settle();
}

TEST(AutoZoomPass, AFailedRenderExportsTheRecordingWithANotice) {
    Recorder s;
    AppState& store = s.withStore();
    s.record(Recorder::settings());
    const fs::path movie = s.temporaryMP4();
    s.renderer->failure = std::make_exception_ptr(std::runtime_error("写入运镜视频失败：磁盘满"));
    ScreenRecordAutoZoomSource source = sourceOf(quietTelemetry());
    source.pulses = {{{}, 80, 60, ScreenRecordClickButton::right, 1.0}};
    s.script->finish({movie, std::nullopt, source.telemetry, source});
    s.settle();
    EXPECT_EQ(s.lines.back(),
              (std::pair{DiagnosticLogLevel::error, std::string("record autoZoom failed=写入运镜视频失败：磁盘满")}));
    EXPECT_EQ(store.permissionMessage(), "自动运镜失败，已导出原始录屏。");
    ASSERT_EQ(s.reveal->revealed.size(), 1u);
    EXPECT_EQ(PosixFileSystem().readFile(s.reveal->revealed[0]), "movie");
}

TEST(AutoZoomPass, ACancelWhilePlanningStillLogsThePlanAndRendersNothing) {
    Recorder s;
    s.record(Recorder::settings(false, true));
    ScreenRecordAutoZoomSource source = sourceOf(quietTelemetry());
    source.pulses = {{{}, 80, 60, ScreenRecordClickButton::left, 1.0}};
    s.script->finish({s.temporaryMP4(), std::nullopt, source.telemetry, source});
    ASSERT_FALSE(s.detached.empty()) << "the plan is being made";
    s.controller->cancel();
    s.settle();
    EXPECT_EQ(zoomLines(s).size(), 1u);
    EXPECT_THAT(zoomLines(s)[0], HasSubstr("output=2880x1800"));
    EXPECT_TRUE(s.renderer->calls.empty());
    EXPECT_TRUE(namesInIfAny(s.home.path() / "tmp").empty());
}

TEST(AutoZoomPass, DiscardingAfterThePrerenderDeletesTheRenderNotTheRecordingFirst) {
    Recorder s;
    s.record(Recorder::settings(false, true));
    const fs::path movie = s.temporaryMP4();
    ScreenRecordAutoZoomSource source = sourceOf(quietTelemetry());
    source.pulses = {{{}, 80, 60, ScreenRecordClickButton::left, 1.0}};
    s.script->finish({movie, std::nullopt, source.telemetry, source});
    s.settle();
    ASSERT_EQ(s.renderer->calls.size(), 1u);
    const fs::path rendered = s.renderer->calls[0].output;
    ASSERT_TRUE(fs::exists(rendered));
    // A discard that leaves the pending recording alone.
    s.controller->discardRecordingResult(std::nullopt);
    s.settle();
    EXPECT_FALSE(fs::exists(rendered));
    EXPECT_TRUE(fs::exists(movie));
}

TEST(AutoZoomPass, CancellingTheExportCancelsTheRenderItWaitsFor) {
    Recorder s;
    s.record(Recorder::settings());
    const fs::path movie = s.temporaryMP4();
    ScreenRecordAutoZoomSource source = sourceOf(quietTelemetry());
    source.pulses = {{{}, 80, 60, ScreenRecordClickButton::left, 1.0}};
    s.script->finish({movie, std::nullopt, source.telemetry, source});
    // The export has taken the prerender over.
    ASSERT_EQ(s.controller->phase(), Phase::exporting);
    // The plan is made; the render is queued when the export is cancelled.
    for (auto& job : std::exchange(s.detached, {})) {
        job();
    }
    s.executor->drain();
    s.controller->cancel();
    s.settle();
    ASSERT_EQ(s.renderer->calls.size(), 1u);
    EXPECT_FALSE(fs::exists(s.renderer->calls[0].output));
    EXPECT_FALSE(fs::exists(movie));
    EXPECT_TRUE(namesInIfAny(s.home.path() / "Videos" / "Tavrilune").empty());
    EXPECT_TRUE(s.reveal->revealed.empty());
}

} // namespace
} // namespace tavrilune::testing
