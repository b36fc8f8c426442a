#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/capture/recording/ScreenRecordCapturePlan.h"
#include "app/capture/recording/ScreenRecordInputOverlay.h"
#include "app/capture/recording/ScreenRecordSession.h"
#include "app/platform/fake/FakeAudioCapture.h"
#include "app/platform/fake/FakeInputEventMonitor.h"
#include "app/platform/fake/FakeRegionFrameSource.h"
#include "app/platform/fake/ManualScheduler.h"
#include "core/support/SerialQueue.h"
#include "core/support/fake/FaultInjectingFileSystem.h"
#include "core/support/fake/ManualClock.h"
#include "core/support/fake/SequentialUuidSource.h"
#include "tests/app/capture/recording/SessionOutcome.h"
#include "tests/media/MediaTestSupport.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitableExecutor.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;
using Result = ScreenRecordSession::Result;
using SessionError = ScreenRecordSession::SessionError;
using PixelSize = ScreenCaptureGeometry::PixelSize;

// 200 × 100 points with its bottom-left corner at (100, 500) on a 1920 × 1080 screen of
// scale 1: the stream's frames are 200 × 100 pixels.
const ScreenshotRect kRecordedSelection{100, 500, 200, 100};
const Rect kScreen(0, 0, 1920, 1080);
const ScreenRecordAccent kRecordingAccent{1, 0, 0};
constexpr const char* kReadsFailing = "屏幕读取连续失败（屏幕布局可能已改变）";

using Outcome = testing::SessionOutcome;

ScreenRecordSettings settingsFor(ScreenRecordFileFormat format, double duration = 10, std::int64_t fps = 30) {
    ScreenRecordSettings settings;
    settings.exportFormat = format;
    settings.durationSeconds = duration;
    settings.framesPerSecond = fps;
    settings.showsCursor = false;
    return settings;
}

class ScreenRecordSessionTest : public ::testing::Test {
protected:
    ScreenRecordSessionTest() {
        for (std::size_t alpha = 3; alpha < 200 * 100 * 4; alpha += 4) {
            page[alpha] = 255;
        }
        source->setPage(200, 100, page);
        session = std::make_unique<ScreenRecordSession>(services());
    }
    ~ScreenRecordSessionTest() override {
        session.reset();
        settle();
    }

    ScreenRecordServices services() {
        ScreenRecordServices result;
        result.source = source;
        result.audio = audio;
        result.input = input;
        result.scheduler = scheduler;
        result.clock = clock;
        result.mainExecutor = executor;
        result.runDetached = [this](std::function<void()> job) { detached.push_back(std::move(job)); };
        result.files = files;
        result.uuids = uuids;
        result.temporaryFolder = [this] { return temporaryFolder(); };
        result.log = [this](DiagnosticLogLevel, std::string_view message) { logs.emplace_back(message); };
        return result;
    }

    fs::path temporaryFolder() const { return folder.path() / "tmp"; }

    // Starts a recording; unless its preparation is held, waits until it records (the
    // sound sources open on threads of their own) or has ended.
    std::shared_ptr<Outcome> start(const ScreenRecordSettings& settings, std::vector<std::uint32_t> excluded = {},
                                   bool untilRecording = true) {
        auto outcome = std::make_shared<Outcome>();
        (void)testing::keepOutcome(session->start(kRecordedSelection, kScreen, 1, std::move(excluded), settings,
                                                  overlay, kRecordingAccent,
                                                  [this](double elapsed, double remaining) {
                                                      progress = {elapsed, remaining};
                                                  }),
                                   outcome);
        settle();
        while (untilRecording && !holdDetached && !outcome->done &&
               session->state() == ScreenRecordSessionState::preparing && executor->waitForPost()) {
            settle();
        }
        return outcome;
    }

    // Runs held-back work and posted jobs until none is left.
    void settle() {
        for (;;) {
            bool ran = runDetached();
            ran = executor->runQueued() > 0 || ran;
            if (!ran) {
                return;
            }
        }
    }

    bool runDetached() {
        bool ran = false;
        while (!holdDetached && !detached.empty()) {
            auto job = std::move(detached.front());
            detached.pop_front();
            job();
            ran = true;
        }
        return ran;
    }

    // Settles, waiting for the writers' queues, until the recording has ended.
    void finish(const Outcome& outcome) {
        for (settle(); !outcome.done; settle()) {
            if (!executor->waitForPost()) {
                ADD_FAILURE() << "the recording never ended";
                return;
            }
        }
    }

    // Moves the clock (running what comes due), then delivers one frame of the page.
    void frameAfter(double seconds) {
        scheduler->advance(seconds);
        source->push(0);
        session->sampleQueue()->sync([] {});
        settle();
    }

    // The temporary file or folder that the failed outcome, of case `expected`, keeps.
    static std::string keptBy(const Outcome& outcome, SessionError::Case expected) {
        try {
            std::rethrow_exception(outcome.error);
        } catch (const SessionError& error) {
            EXPECT_EQ(error.errorCase(), expected);
            return error.recoveryPath();
        } catch (...) {
            ADD_FAILURE() << outcome.errorText();
        }
        return {};
    }

    static int soundTracksOf(const fs::path& file) {
        int tracks = 0;
        for (const auto& stream : mediatest::probe(file)) {
            tracks += stream.type == AVMEDIA_TYPE_AUDIO ? 1 : 0;
        }
        return tracks;
    }

    // A page of noise kPageHeight rows high, so that every frame costs the disk what it can.
    static constexpr std::int64_t kPageHeight = 4000;
    void showNoise() {
        std::vector<std::uint8_t> noise(static_cast<std::size_t>(200 * kPageHeight * 4));
        std::uint32_t seed = 7;
        for (std::size_t i = 0; i < noise.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            noise[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>(seed >> 24);
        }
        source->setPage(200, kPageHeight, noise);
    }

    std::vector<fs::path> recordings() const {
        std::vector<fs::path> found;
        if (!fs::exists(temporaryFolder())) {
            return found;
        }
        for (const auto& entry : fs::directory_iterator(temporaryFolder())) {
            found.push_back(entry.path());
        }
        return found;
    }

    testing::TemporaryFolder folder;
    std::vector<std::uint8_t> page = std::vector<std::uint8_t>(200 * 100 * 4, 0);
    std::shared_ptr<FakeRegionFrameSource> source = std::make_shared<FakeRegionFrameSource>();
    std::shared_ptr<FakeAudioCapture> audio = std::make_shared<FakeAudioCapture>();
    std::shared_ptr<FakeInputEventMonitor> input = std::make_shared<FakeInputEventMonitor>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>(clock);
    std::shared_ptr<testing::WaitableExecutor> executor = std::make_shared<testing::WaitableExecutor>();
    PosixFileSystem disk;
    std::shared_ptr<FaultInjectingFileSystem> files = std::make_shared<FaultInjectingFileSystem>(disk);
    std::shared_ptr<SequentialUuidSource> uuids = std::make_shared<SequentialUuidSource>();
    std::shared_ptr<ScreenRecordInputOverlay> overlay =
        std::make_shared<ScreenRecordInputOverlay>(input, clock, std::make_shared<SequentialUuidSource>(100));
    std::deque<std::function<void()>> detached;
    bool holdDetached = false;
    std::vector<std::string> logs;
    std::pair<double, double> progress{-1, -1};
    std::unique_ptr<ScreenRecordSession> session;
};

TEST(ScreenRecordCapturePlan, SizesFrameRateAndBitrateFollowFormatQualityAndZoom) {
    using Format = ScreenRecordFileFormat;
    using Quality = ScreenRecordQuality;
    struct Case {
        const char* what;
        Format format;
        Quality quality;
        bool autoZoom;
        std::int64_t fps;
        double width;
        double height;
        PixelSize native;
        PixelSize output;
        PixelSize capture;
        std::int64_t keptFPS;
        std::int64_t bitrate;
    };
    for (const Case& test : {
             Case{"tiny", Format::mp4, Quality::high, false, 30, 0.4, 0.4, {2, 2}, {2, 2}, {2, 2}, 30, 8'000'000},
             Case{"GIF", Format::gif, Quality::high, true, 60, 1000, 500, {2000, 1000}, {800, 400}, {800, 400}, 15, 0},
             Case{"MP4 low",
                  Format::mp4,
                  Quality::low,
                  false,
                  30,
                  1000,
                  500,
                  {2000, 1000},
                  {1920, 960},
                  {1920, 960},
                  30,
                  1920 * 960 * 4},
             Case{"MP4 high",
                  Format::mp4,
                  Quality::high,
                  false,
                  30,
                  1000,
                  500,
                  {2000, 1000},
                  {2000, 1000},
                  {2000, 1000},
                  30,
                  2000 * 1000 * 12},
             Case{"MP4 high at 60",
                  Format::mp4,
                  Quality::high,
                  false,
                  60,
                  1000,
                  500,
                  {2000, 1000},
                  {2000, 1000},
                  {2000, 1000},
                  60,
                  2000 * 1000 * 12 * 3 / 2},
             Case{"MP4 low with zoom",
                  Format::mp4,
                  Quality::low,
                  true,
                  30,
                  1000,
                  500,
                  {2000, 1000},
                  {1920, 960},
                  {2000, 1000},
                  30,
                  2000 * 1000 * 4},
             Case{"MP4 low with zoom, large",
                  Format::mp4,
                  Quality::low,
                  true,
                  30,
                  3000,
                  1500,
                  {6000, 3000},
                  {1920, 960},
                  {3456, 1728},
                  30,
                  3456 * 1728 * 4},
             Case{"100 × 100 high",
                  Format::mp4,
                  Quality::high,
                  false,
                  30,
                  50,
                  50,
                  {100, 100},
                  {100, 100},
                  {100, 100},
                  30,
                  8'000'000},
             Case{"100 × 100 high at 60",
                  Format::mp4,
                  Quality::high,
                  false,
                  60,
                  50,
                  50,
                  {100, 100},
                  {100, 100},
                  {100, 100},
                  60,
                  12'000'000},
         }) {
        SCOPED_TRACE(test.what);
        ScreenRecordSettings settings = settingsFor(test.format, 10, test.fps);
        settings.quality = test.quality;
        settings.autoZoomEnabled = test.autoZoom;
        const auto plan = ScreenRecordCapturePlan::make(settings, test.width, -test.height, 2);
        EXPECT_EQ(plan.native, test.native);
        EXPECT_EQ(plan.output, test.output);
        EXPECT_EQ(plan.capture, test.capture);
        EXPECT_EQ(plan.framesPerSecond, test.keptFPS);
        EXPECT_DOUBLE_EQ(plan.minFrameInterval, 1.0 / static_cast<double>(test.keptFPS));
        EXPECT_EQ(plan.bitrate, test.bitrate);
    }
}

TEST_F(ScreenRecordSessionTest, StreamsTheRegionAtTheCaptureSizeAndCancelDiscardsTheMP4) {
    ScreenRecordSettings settings = settingsFor(ScreenRecordFileFormat::mp4, 10, 60);
    settings.showsCursor = true;
    const auto outcome = start(settings);
    ASSERT_FALSE(outcome->done);
    EXPECT_EQ(session->state(), ScreenRecordSessionState::recording);
    const auto request = source->lastRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->displayId, 1u);
    EXPECT_EQ(request->sourceRect, Rect(100, 480, 200, 100));
    EXPECT_EQ(request->captureWidth, 200);
    EXPECT_EQ(request->captureHeight, 100);
    EXPECT_DOUBLE_EQ(request->minInterval, 1.0 / 60);
    EXPECT_TRUE(request->showsCursor);
    // The video encoder never reads the fourth byte.
    EXPECT_FALSE(request->opaque);
    EXPECT_EQ(request->poolSize, 3);
    EXPECT_EQ(session->sampleQueue()->label(), "local.tavrilune.screenrecord.sample");
    EXPECT_EQ(recordings(),
              std::vector<fs::path>{temporaryFolder() / "Tavrilune-Record-00000000-0000-0000-0000-000000000001.mp4"});

    frameAfter(0);
    session->cancel();
    finish(*outcome);
    EXPECT_TRUE(outcome->wasCancelled());
    EXPECT_EQ(session->state(), ScreenRecordSessionState::cancelled);
    EXPECT_FALSE(source->isStreaming());
    // The encoder removes its file on its own queue.
    session.reset();
    EXPECT_TRUE(recordings().empty());
}

TEST_F(ScreenRecordSessionTest, RateGateDropsAFrameAtSevenTenthsOfTheIntervalAndKeepsOneAtThreeQuarters) {
    const auto outcome = start(settingsFor(ScreenRecordFileFormat::gif, 10, 10));
    EXPECT_TRUE(source->lastRequest()->opaque);
    frameAfter(0);
    frameAfter(0.07);
    frameAfter(0.005);
    session->stopAndExport();
    finish(*outcome);
    // The refused frame came early: the next one took its place, so none is missing.
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "record frames dropped=0"), 1);
    ASSERT_TRUE(outcome->result) << outcome->errorText();
    ASSERT_TRUE(outcome->result->gifSpool);
    const auto& frames = outcome->result->gifSpool->frames;
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_DOUBLE_EQ(frames[0].presentationTime, 0);
    EXPECT_NEAR(frames[1].presentationTime, 0.075, 1e-9);
    EXPECT_FALSE(outcome->result->mp4TempURL);
}

TEST_F(ScreenRecordSessionTest, TheDroppedFramesLoggedAreTheFramesMissingFromTheFile) {
    const auto outcome = start(settingsFor(ScreenRecordFileFormat::mp4, 10, 10));
    // Frames due every tenth of a second: those of 0.2 and 0.3 never come, and one comes
    // early, which the rate gate refuses without a frame going missing.
    frameAfter(0);
    frameAfter(0.1);
    frameAfter(0.3);
    frameAfter(0.03);
    frameAfter(0.07);
    scheduler->advance(0.05);
    session->stopAndExport();
    finish(*outcome);
    ASSERT_TRUE(outcome->result) << outcome->errorText();
    const auto streams = mediatest::probe(*outcome->result->mp4TempURL);
    ASSERT_FALSE(streams.empty());
    // Six frames were due in the 0.55 s recorded and four passed the rate gate; the
    // encoder's gate of two may refuse some of those while it is still busy, and each it
    // refuses is missing from the file and counted as refused.
    const std::int64_t written = static_cast<std::int64_t>(streams[0].packets.size());
    ASSERT_LE(written, 4);
    EXPECT_EQ(
        std::count(logs.begin(), logs.end(),
                   fmt::format("record frames dropped={} unread=2 refused={} unwritten=0", 6 - written, 4 - written)),
        1);
}

TEST_F(ScreenRecordSessionTest, AHeldStartRunsItsStreamAndSoundAndStartsTheClockOnlyWhenReleased) {
    audio->setUsable(AudioSource::system, true);
    ScreenRecordSettings settings = settingsFor(ScreenRecordFileFormat::mp4);
    settings.recordSystemAudio = true;
    session->holdStart();
    const auto outcome = start(settings, {}, false);
    ASSERT_TRUE(audio->waitUntilRunning(AudioSource::system));
    // A frame of the countdown: read, but before the recording.
    frameAfter(0.2);
    scheduler->advance(3);
    settle();
    EXPECT_EQ(session->state(), ScreenRecordSessionState::preparing);
    EXPECT_TRUE(source->isStreaming());

    session->releaseStart();
    settle();
    while (session->state() == ScreenRecordSessionState::preparing && executor->waitForPost()) {
        settle();
    }
    ASSERT_EQ(session->state(), ScreenRecordSessionState::recording);
    frameAfter(0.25);
    scheduler->advance(0.25);
    // Counted from the release, not from the start 3.2 s before; reported every 0.05 s.
    EXPECT_NEAR(progress.first, 0.5, 0.05);
    session->stopAndExport();
    finish(*outcome);
    ASSERT_TRUE(outcome->result) << outcome->errorText();
    const auto streams = mediatest::probe(*outcome->result->mp4TempURL);
    ASSERT_FALSE(streams.empty());
    EXPECT_EQ(streams[0].packets.size(), 1u);

    // A cancel while held ends the start and everything it got running.
    session = std::make_unique<ScreenRecordSession>(services());
    session->holdStart();
    const auto cancelled = start(settings, {}, false);
    ASSERT_TRUE(audio->waitUntilRunning(AudioSource::system));
    session->cancel();
    finish(*cancelled);
    settle();
    EXPECT_TRUE(cancelled->wasCancelled());
    EXPECT_FALSE(source->isStreaming());
    EXPECT_TRUE(audio->waitUntilStopped(AudioSource::system));
}

TEST_F(ScreenRecordSessionTest, GIFKeepsTheTelemetryAsRecordedAndMP4RetimesItToTheVideo) {
    for (const auto format : {ScreenRecordFileFormat::gif, ScreenRecordFileFormat::mp4}) {
        SCOPED_TRACE(std::string(rawValue(format)));
        session = std::make_unique<ScreenRecordSession>(services());
        ScreenRecordSettings settings = settingsFor(format);
        settings.autoZoomEnabled = true;
        const auto outcome = start(settings);
        frameAfter(0.5);
        frameAfter(0.5);
        session->stopAndExport();
        finish(*outcome);
        ASSERT_TRUE(outcome->result) << outcome->errorText();
        ASSERT_TRUE(outcome->result->telemetry);
        const ScreenRecordTelemetry& telemetry = *outcome->result->telemetry;
        ASSERT_FALSE(telemetry.cursor.empty());
        // Samples come every 1/60 s; one is taken at the start.
        EXPECT_LT(telemetry.cursor.front().time, 1.0 / 60);
        if (format == ScreenRecordFileFormat::gif) {
            EXPECT_DOUBLE_EQ(telemetry.cursor.front().time, 0);
            EXPECT_NEAR(telemetry.duration, 1.0, 1e-9);
            EXPECT_NEAR(telemetry.cursor.back().time, 1.0, 1e-6);
            EXPECT_FALSE(outcome->result->autoZoom);
        } else {
            EXPECT_NEAR(telemetry.duration, 0.5, 1e-9);
            EXPECT_NEAR(telemetry.cursor.back().time, 0.5, 1e-6);
            ASSERT_TRUE(outcome->result->autoZoom);
            EXPECT_EQ(outcome->result->autoZoom->telemetry, telemetry);
        }
    }
}

TEST_F(ScreenRecordSessionTest, WithAutoZoomFramesCarryNoOverlaysAndTheSourceHoldsTheClicksOnTheVideoTimeline) {
    for (const bool autoZoom : {false, true}) {
        SCOPED_TRACE(autoZoom ? "automatic zoom" : "plain");
        session = std::make_unique<ScreenRecordSession>(services());
        ScreenRecordSettings settings = settingsFor(ScreenRecordFileFormat::mp4);
        settings.autoZoomEnabled = autoZoom;
        settings.autoZoomIntensity = ScreenRecordAutoZoomIntensity::strong;
        settings.quality = ScreenRecordQuality::low;
        const auto outcome = start(settings);
        frameAfter(0.5);
        scheduler->advance(0.1);
        InputEvent click;
        click.type = InputEvent::Type::leftMouseDown;
        click.location = {200, 550};
        input->inject(click);
        frameAfter(0.02);
        session->stopAndExport();
        finish(*outcome);
        ASSERT_TRUE(outcome->result) << outcome->errorText();
        ASSERT_TRUE(outcome->result->mp4TempURL);

        const auto frames = mediatest::decodeVideo(*outcome->result->mp4TempURL);
        ASSERT_EQ(frames.size(), 2u);
        int accentPixels = 0;
        for (int y = 0; y < frames[1].height; ++y) {
            for (int x = 0; x < frames[1].width; ++x) {
                const auto [blue, green, red] = frames[1].bgr(x, y);
                accentPixels += red > 100 && green < 60 && blue < 60 ? 1 : 0;
            }
        }
        if (!autoZoom) {
            EXPECT_GT(accentPixels, 20);
            EXPECT_FALSE(outcome->result->autoZoom);
            continue;
        }
        EXPECT_EQ(accentPixels, 0);
        ASSERT_TRUE(outcome->result->autoZoom);
        const ScreenRecordAutoZoomSource& zoom = *outcome->result->autoZoom;
        ASSERT_EQ(zoom.pulses.size(), 1u);
        EXPECT_NEAR(zoom.pulses[0].startedAt, 0.1, 1e-9);
        EXPECT_EQ(zoom.pulses[0].x, 100);
        EXPECT_EQ(zoom.pulses[0].y, 50);
        EXPECT_TRUE(overlay->pulseHistory().empty());
        EXPECT_EQ(zoom.framesPerSecond, 30);
        EXPECT_EQ(zoom.outputWidth, 200);
        EXPECT_EQ(zoom.outputHeight, 100);
        EXPECT_EQ(zoom.intensity, ScreenRecordAutoZoomIntensity::strong);
        EXPECT_EQ(zoom.quality, ScreenRecordQuality::low);
        EXPECT_EQ(zoom.accent, kRecordingAccent);
    }
}

TEST_F(ScreenRecordSessionTest, AStreamThatDiedKeepsTheRecordingOnlyWhenEnoughWasCaptured) {
    struct Case {
        const char* what;
        double diesAfter;
        bool stopsEarly;
        bool ends;
    };
    for (const Case& test : {Case{"3 s of 10", 3, false, true}, Case{"9 s of 10", 9, false, false},
                             Case{"0.3 s, stopped then", 0.3, true, true}}) {
        SCOPED_TRACE(test.what);
        session = std::make_unique<ScreenRecordSession>(services());
        const auto outcome = start(settingsFor(ScreenRecordFileFormat::mp4));
        frameAfter(0);
        frameAfter(test.diesAfter);
        source->failStream(kReadsFailing);
        settle();
        if (test.stopsEarly) {
            session->stopAndExport();
        } else {
            scheduler->advance(10 - test.diesAfter);
        }
        finish(*outcome);
        if (!test.ends) {
            ASSERT_TRUE(outcome->result) << outcome->errorText();
            const auto streams = mediatest::probe(*outcome->result->mp4TempURL);
            ASSERT_FALSE(streams.empty());
            EXPECT_NEAR(streams[0].packets.back().ptsSeconds, 9, 0.01);
            continue;
        }
        ASSERT_FALSE(outcome->result);
        const std::string kept = keptBy(*outcome, SessionError::Case::streamEndedEarly);
        EXPECT_EQ(outcome->errorText(), std::string("录屏流提前中断：") + kReadsFailing + "。临时文件已保留在 " + kept);
        EXPECT_EQ(session->state(), ScreenRecordSessionState::failed);
        EXPECT_EQ(fs::path(kept).parent_path(), temporaryFolder());
        EXPECT_TRUE(fs::exists(kept));
    }
}

// The temporary folder on a small disk that fills up: the recording ends at once, and
// what was written before stays, a whole MP4 or the GIF's frames, named in the error.
TEST_F(ScreenRecordSessionTest, AFullTemporaryFolderEndsTheRecordingAndKeepsWhatWasWritten) {
    showNoise();
    for (const auto& [format, diskBytes] :
         {std::pair{ScreenRecordFileFormat::mp4, 2048 * 1024}, std::pair{ScreenRecordFileFormat::gif, 1024 * 1024}}) {
        SCOPED_TRACE(std::string(rawValue(format)));
        logs.clear();
        fs::create_directories(temporaryFolder());
        testing::SmallDisk disk(temporaryFolder(), diskBytes);
        ASSERT_TRUE(disk.mounted()) << std::strerror(disk.error());
        session = std::make_unique<ScreenRecordSession>(services());
        // Long enough for the disk to fill whatever share of the frames a busy encoder
        // takes: the frames are pushed without waiting for it.
        constexpr int kDueFrames = 120 * 30;
        const auto outcome = start(settingsFor(format, 120));
        int frames = 0;
        for (; session->state() == ScreenRecordSessionState::recording && frames < kDueFrames; ++frames) {
            scheduler->advance(1.0 / 30);
            source->push(frames * 13 % (kPageHeight - 100));
            session->sampleQueue()->sync([] {});
            settle();
        }
        // Before its end: the writer's stop ended it.
        EXPECT_LT(frames, kDueFrames);
        finish(*outcome);
        const std::string kept = keptBy(*outcome, SessionError::Case::writerStopped);
        EXPECT_EQ(outcome->errorText(), "磁盘空间不足，录屏已提前停止。已录下的部分保留在 " + kept);
        EXPECT_EQ(session->state(), ScreenRecordSessionState::failed);
        EXPECT_EQ(fs::path(kept).parent_path(), temporaryFolder());
        const auto stopped = std::find_if(logs.begin(), logs.end(), [](const std::string& line) {
            return line.starts_with("record writer stopped ");
        });
        ASSERT_NE(stopped, logs.end());
        EXPECT_TRUE(stopped->ends_with(" kept=true reason=磁盘空间不足。")) << *stopped;
        if (format == ScreenRecordFileFormat::gif) {
            EXPECT_GE(std::distance(fs::directory_iterator(kept), fs::directory_iterator()), 2);
            continue;
        }
        // A whole MP4 of the frames before the disk filled, up to about when it did.
        const auto decoded = mediatest::decodeVideo(kept);
        ASSERT_GE(decoded.size(), 2u);
        EXPECT_LE(decoded.back().seconds, frames / 30.0);
        session.reset();
        settle();
    }
}

// What a full temporary disk ended keeps its sound as a finished recording does: mixed when
// the disk has room for the mix by then, else in its two tracks with the mixdown's line.
TEST_F(ScreenRecordSessionTest, ARecordingEndedByAFullDiskHasItsSoundMixedWhereThereIsRoom) {
    showNoise();
    audio->setUsable(AudioSource::system, true);
    audio->setUsable(AudioSource::microphone, true);
    for (const bool room : {true, false}) {
        SCOPED_TRACE(room ? "room for the mix" : "no room");
        logs.clear();
        fs::create_directories(temporaryFolder());
        testing::SmallDisk disk(temporaryFolder(), 4096 * 1024);
        ASSERT_TRUE(disk.mounted()) << std::strerror(disk.error());
        disk.fill(1536 * 1024);
        session = std::make_unique<ScreenRecordSession>(services());
        ScreenRecordSettings settings = settingsFor(ScreenRecordFileFormat::mp4, 120);
        settings.recordSystemAudio = true;
        settings.recordMicrophone = true;
        const auto outcome = start(settings);
        ASSERT_TRUE(audio->waitUntilRunning(AudioSource::system));
        ASSERT_TRUE(audio->waitUntilRunning(AudioSource::microphone));
        // The stop waits here, so that room can be made before the mix.
        holdDetached = true;
        for (int frame = 0; session->state() == ScreenRecordSessionState::recording && frame < 3600; ++frame) {
            scheduler->advance(1.0 / 30);
            for (const AudioSource kind : {AudioSource::system, AudioSource::microphone}) {
                audio->play(kind, clock->monotonicSeconds(), 1600);
            }
            source->push(frame * 13 % (kPageHeight - 100));
            session->sampleQueue()->sync([] {});
            settle();
        }
        ASSERT_NE(session->state(), ScreenRecordSessionState::recording);
        // The stream is let go and the file ended, giving back what its writer kept aside;
        // then, before the mix, the disk is emptied of the filler or filled again.
        while (detached.empty() && executor->waitForPost()) {
            executor->runQueued();
        }
        for (bool mixQueued = false; !mixQueued;) {
            ASSERT_FALSE(detached.empty());
            auto job = std::move(detached.front());
            detached.pop_front();
            job();
            while (detached.empty() && executor->waitForPost()) {
                executor->runQueued();
            }
            mixQueued = session->state() == ScreenRecordSessionState::exporting && !detached.empty();
        }
        if (room) {
            disk.drain();
        } else {
            disk.fill();
        }
        holdDetached = false;
        finish(*outcome);
        const std::string kept = keptBy(*outcome, SessionError::Case::writerStopped);
        ASSERT_FALSE(kept.empty());
        EXPECT_EQ(soundTracksOf(kept), room ? 1 : 2);
        EXPECT_EQ(
            std::count_if(logs.begin(), logs.end(),
                          [](const std::string& line) { return line.starts_with("record audio mixdown failed="); }),
            room ? 0 : 1);
        session.reset();
        settle();
    }
}

TEST_F(ScreenRecordSessionTest, ADurationBelowATenthOfASecondStillStopsATenthAfterTheStart) {
    const auto outcome = start(settingsFor(ScreenRecordFileFormat::mp4, 0.05));
    frameAfter(0);
    scheduler->advance(0.099);
    EXPECT_EQ(session->state(), ScreenRecordSessionState::recording);
    scheduler->advance(0.001);
    EXPECT_NE(session->state(), ScreenRecordSessionState::recording);
    EXPECT_EQ(progress, (std::pair<double, double>{0.05, 0}));
    finish(*outcome);
    EXPECT_TRUE(outcome->result) << outcome->errorText();
}

TEST_F(ScreenRecordSessionTest, StopsAskedForWhileTheDisplaysAreAwaitedAreCarriedOutOnceRecordingCould) {
    holdDetached = true;
    const auto cancelled = start(settingsFor(ScreenRecordFileFormat::gif));
    EXPECT_EQ(session->state(), ScreenRecordSessionState::preparing);
    session->cancel();
    holdDetached = false;
    settle();
    ASSERT_TRUE(cancelled->done);
    EXPECT_TRUE(cancelled->wasCancelled());
    EXPECT_EQ(session->state(), ScreenRecordSessionState::cancelled);
    EXPECT_EQ(source->startCount(), 0);

    // An export asked for meanwhile lets the recording start, then stops it at once.
    holdDetached = true;
    const auto exported = start(settingsFor(ScreenRecordFileFormat::gif));
    session->stopAndExport();
    holdDetached = false;
    finish(*exported);
    EXPECT_EQ(source->startCount(), 1);
    EXPECT_FALSE(source->isStreaming());
    EXPECT_EQ(exported->errorText(), "录制未捕获到画面。");
}

TEST_F(ScreenRecordSessionTest, StartsAreRefusedWhileAnotherPreparesOrStopsAndASecondExportIsIgnored) {
    holdDetached = true;
    const auto first = start(settingsFor(ScreenRecordFileFormat::mp4));
    const auto early = start(settingsFor(ScreenRecordFileFormat::mp4));
    ASSERT_TRUE(early->done);
    EXPECT_EQ(early->errorText(), "上一段录屏仍未结束，请稍后重试。");
    holdDetached = false;
    settle();
    ASSERT_EQ(session->state(), ScreenRecordSessionState::recording);
    frameAfter(0.1);

    holdDetached = true;
    const int stopsBefore = source->stopCount();
    session->stopAndExport();
    session->stopAndExport();
    const auto late = start(settingsFor(ScreenRecordFileFormat::mp4));
    ASSERT_TRUE(late->done);
    EXPECT_EQ(late->errorText(), "上一段录屏仍在结束，请稍后重试。");
    holdDetached = false;
    finish(*first);
    ASSERT_TRUE(first->result) << first->errorText();
    EXPECT_EQ(source->stopCount(), stopsBefore + 1);
    EXPECT_EQ(session->state(), ScreenRecordSessionState::finished);
}

// A cancel that comes while the export waits for the encoder ends start at once, and the
// MP4 the encoder still finishes is removed, also when the stream had died too soon for
// the file to be kept.
TEST_F(ScreenRecordSessionTest, CancelDuringTheExportLeavesNoMP4) {
    for (const bool streamDied : {false, true}) {
        SCOPED_TRACE(streamDied ? "stream died" : "stream ran");
        session = std::make_unique<ScreenRecordSession>(services());
        const auto outcome = start(settingsFor(ScreenRecordFileFormat::mp4));
        frameAfter(0);
        frameAfter(0.1);
        if (streamDied) {
            // 0.1 s of video after 1 s of recording is too short to keep.
            source->failStream(kReadsFailing);
            settle();
        }
        scheduler->advance(0.9);
        holdDetached = true;
        session->stopAndExport();
        holdDetached = false;
        // The stream is joined; the export now waits for the encoder.
        runDetached();
        executor->runQueued();
        ASSERT_EQ(session->state(), ScreenRecordSessionState::exporting);

        session->cancel();
        executor->runQueued();
        ASSERT_TRUE(outcome->done);
        EXPECT_TRUE(outcome->wasCancelled());
        EXPECT_EQ(session->state(), ScreenRecordSessionState::cancelled);

        // The encoder ends on its own thread; its end may already have been run above.
        for (settle(); !recordings().empty(); settle()) {
            ASSERT_TRUE(executor->waitForPost()) << "the encoder's file was never removed";
        }
    }
}

TEST_F(ScreenRecordSessionTest, ASpoolOrEncoderFileThatCannotBeMadeFailsTheStartWithItsOwnError) {
    // The temporary folder is made once; the spool's folder and the encoder's file fail.
    for (const auto& [format, operation] : {std::pair{ScreenRecordFileFormat::gif, "createDirectories"},
                                            std::pair{ScreenRecordFileFormat::mp4, "createExclusive"}}) {
        SCOPED_TRACE(operation);
        session = std::make_unique<ScreenRecordSession>(services());
        files->failCall(operation, format == ScreenRecordFileFormat::gif ? 2 : 1);
        const auto outcome = start(settingsFor(format));
        ASSERT_TRUE(outcome->done);
        EXPECT_FALSE(outcome->result);
        EXPECT_FALSE(outcome->wasCancelled());
        try {
            std::rethrow_exception(outcome->error);
        } catch (const FileSystemError& error) {
            EXPECT_EQ(error.errorNumber(), EIO);
        } catch (...) {
            ADD_FAILURE() << outcome->errorText();
        }
        EXPECT_EQ(session->state(), ScreenRecordSessionState::failed);
        EXPECT_FALSE(session->isRunning());
        EXPECT_EQ(source->startCount(), 0);
        EXPECT_TRUE(recordings().empty());
    }
}

TEST_F(ScreenRecordSessionTest, LogsAndReportsWhichSoundIsRecordedAndGoesOnWithoutWhatIsMissing) {
    struct Case {
        const char* what;
        ScreenRecordFileFormat format;
        bool systemAnswers;
        bool microphoneAnswers;
        std::vector<std::string> lines;
        std::vector<int> trackChannels;
        std::vector<AudioSource> reported;
    };
    for (const Case& test : {
             Case{"GIF",
                  ScreenRecordFileFormat::gif,
                  true,
                  true,
                  {"record audio system=false microphone=false",
                   "record frames dropped=6 unread=6 refused=0 unwritten=0"},
                  {},
                  {}},
             Case{"MP4 without system sound",
                  ScreenRecordFileFormat::mp4,
                  false,
                  true,
                  {"record system audio unavailable; recording without it", "record audio system=false microphone=true",
                   "record frames dropped=13 unread=13 refused=0 unwritten=0"},
                  {1},
                  {AudioSource::system}},
             Case{"MP4 without a microphone",
                  ScreenRecordFileFormat::mp4,
                  true,
                  false,
                  {"record microphone unavailable; recording without it", "record audio system=true microphone=false",
                   "record frames dropped=13 unread=13 refused=0 unwritten=0"},
                  {2},
                  {AudioSource::microphone}},
         }) {
        SCOPED_TRACE(test.what);
        logs.clear();
        session = std::make_unique<ScreenRecordSession>(services());
        std::vector<AudioSource> reported;
        session->setAudioUnavailableHandler([&](AudioSource source) { reported.push_back(source); });
        audio->setUsable(AudioSource::system, test.systemAnswers);
        audio->setUsable(AudioSource::microphone, test.microphoneAnswers);
        ScreenRecordSettings settings = settingsFor(test.format);
        settings.recordSystemAudio = true;
        settings.recordMicrophone = true;
        const auto outcome = start(settings);
        frameAfter(0);
        for (const auto& [source, channels] :
             {std::pair{AudioSource::system, 2}, std::pair{AudioSource::microphone, 1}}) {
            if (std::find(test.trackChannels.begin(), test.trackChannels.end(), channels) != test.trackChannels.end()) {
                ASSERT_TRUE(audio->waitUntilRunning(source));
                audio->play(source, clock->monotonicSeconds(), 4800);
            }
        }
        frameAfter(0.5);
        session->stopAndExport();
        finish(*outcome);
        ASSERT_TRUE(outcome->result) << outcome->errorText();
        EXPECT_EQ(logs, test.lines);
        EXPECT_EQ(reported, test.reported);
        if (test.format == ScreenRecordFileFormat::gif) {
            continue;
        }
        std::vector<int> channels;
        for (const auto& stream : mediatest::probe(*outcome->result->mp4TempURL)) {
            if (stream.type == AVMEDIA_TYPE_AUDIO) {
                channels.push_back(stream.channels);
            }
        }
        EXPECT_EQ(channels, test.trackChannels);
    }
}

TEST_F(ScreenRecordSessionTest, ASoundSourceLostMidWayIsReportedOnceAndTheRecordingGoesOn) {
    audio->setUsable(AudioSource::system, true);
    ScreenRecordSettings settings = settingsFor(ScreenRecordFileFormat::mp4);
    settings.recordSystemAudio = true;
    std::vector<AudioSource> reported;
    session->setAudioUnavailableHandler([&](AudioSource source) { reported.push_back(source); });
    const auto outcome = start(settings);
    ASSERT_TRUE(audio->waitUntilRunning(AudioSource::system));
    frameAfter(0);
    audio->play(AudioSource::system, clock->monotonicSeconds(), 4800);
    logs.clear();
    audio->lose(AudioSource::system);
    settle();
    EXPECT_EQ(reported, std::vector<AudioSource>{AudioSource::system});
    EXPECT_EQ(logs, std::vector<std::string>{"record system audio lost; recording goes on without it"});
    frameAfter(0.5);
    session->stopAndExport();
    finish(*outcome);
    ASSERT_TRUE(outcome->result) << outcome->errorText();
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_EQ(std::count_if(logs.begin(), logs.end(),
                            [](const std::string& line) { return line.find("lost") != std::string::npos; }),
              1);
}

TEST_F(ScreenRecordSessionTest, WarnsWhenChromeWindowsAreNotOnScreen) {
    source->windowList = {11, 12, 40};
    for (const auto& [excluded, warning] : std::vector<std::pair<std::vector<std::uint32_t>, std::vector<std::string>>>{
             {{11, 12, 12}, {}},
             {{11, 12, 13}, {"record chrome windows missing expected=3 found=2; excluding app"}},
         }) {
        logs.clear();
        const auto outcome = start(settingsFor(ScreenRecordFileFormat::gif), excluded);
        std::vector<std::string> warnings;
        std::copy_if(logs.begin(), logs.end(), std::back_inserter(warnings),
                     [](const std::string& line) { return line.starts_with("record chrome"); });
        EXPECT_EQ(warnings, warning);
        session->cancel();
        finish(*outcome);
    }
}

TEST_F(ScreenRecordSessionTest, AFailedMixdownLeavesTheRecordingWithItsTwoTracks) {
    audio->setUsable(AudioSource::system, true);
    audio->setUsable(AudioSource::microphone, true);
    ScreenRecordSettings settings = settingsFor(ScreenRecordFileFormat::mp4);
    settings.recordSystemAudio = true;
    settings.recordMicrophone = true;
    const auto outcome = start(settings);
    ASSERT_TRUE(audio->waitUntilRunning(AudioSource::system));
    ASSERT_TRUE(audio->waitUntilRunning(AudioSource::microphone));
    frameAfter(0);
    for (const AudioSource source : {AudioSource::system, AudioSource::microphone}) {
        audio->play(source, clock->monotonicSeconds(), 48000 / 2);
    }
    frameAfter(0.5);
    // The mixed file cannot be created.
    files->failCall("createExclusive", 1);
    session->stopAndExport();
    finish(*outcome);
    ASSERT_TRUE(outcome->result) << outcome->errorText();
    ASSERT_EQ(logs.size(), 3u);
    EXPECT_TRUE(logs[1].starts_with("record frames dropped=")) << logs[1];
    EXPECT_TRUE(logs[2].starts_with("record audio mixdown failed=")) << logs[2];
    EXPECT_EQ(soundTracksOf(*outcome->result->mp4TempURL), 2);
}

} // namespace
} // namespace tavrilune
