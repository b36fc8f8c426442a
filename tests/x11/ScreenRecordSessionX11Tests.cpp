#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include "app/capture/recording/ScreenRecordInputOverlay.h"
#include "app/capture/recording/ScreenRecordSession.h"
#include "app/platform/QtScreens.h"
#include "app/platform/linux/QtMainExecutor.h"
#include "app/platform/linux/QtScheduler.h"
#include "app/platform/linux/XInput2InputMonitor.h"
#include "app/platform/linux/XShmRegionFrameSource.h"
#include "app/platform/linux/XcbSupport.h"
#include "core/support/FileSystem.h"
#include "core/support/Uuid.h"
#include "media/module/pulse/PulseAudioCapture.h"
#include "tests/app/capture/recording/SessionOutcome.h"
#include "tests/media/MediaTestSupport.h"
#include "tests/media/ToneBreaks.h"
#include "tests/x11/ScreenGrabTestSupport.h"
#include "tests/x11/ToneSupport.h"

// These run under scripts/x11-session scripts/pulse-session: default sink "speakers",
// default source "mic", fed from the sink "mic_feed".

namespace tavrilune {
namespace {

using RecordingResult = ScreenRecordSession::Result;
using testing::processEventsUntil;
using testing::startPatternWindow;

using Outcome = testing::SessionOutcome;

// The real parts of a recording on the test's display and sound server.
class Recorder {
public:
    Recorder() {
        x11::application();
        services_.source = std::make_shared<XShmRegionFrameSource>();
        services_.audio = audio;
        services_.input = input_;
        services_.scheduler = std::make_shared<QtScheduler>();
        services_.clock = clock;
        services_.mainExecutor = executor_;
        services_.runDetached = [](std::function<void()> job) { QThreadPool::globalInstance()->start(std::move(job)); };
        services_.files = std::make_shared<PosixFileSystem>();
        services_.uuids = std::make_shared<RandomUuidSource>();
        services_.temporaryFolder = [path = folder_.path().toStdString()] { return std::filesystem::path(path); };
        services_.log = [this](DiagnosticLogLevel, std::string_view message) { logs.emplace_back(message); };
        session = std::make_unique<ScreenRecordSession>(services_);
    }

    // Starts recording the root pixels `area` of the primary screen (scale 1).
    std::shared_ptr<Outcome> start(QRect area, const ScreenRecordSettings& settings) {
        const ScreenGeometry geometry = QtScreens::geometry();
        const Rect selection = geometry.toDesktop(QtScreens::rectOf(area));
        const Rect screen = geometry.toDesktop(QtScreens::rectOf(QGuiApplication::primaryScreen()->geometry()));
        auto outcome = std::make_shared<Outcome>();
        (void)testing::keepOutcome(
            session->start({selection.minX(), selection.minY(), selection.width(), selection.height()}, screen, 1, {},
                           settings, overlay, {1, 0, 0}, {}),
            outcome);
        EXPECT_TRUE(processEventsUntil(
            [&] { return outcome->done || session->state() == ScreenRecordSessionState::recording; }));
        return outcome;
    }

    RecordingResult wait(Outcome& outcome) {
        EXPECT_TRUE(processEventsUntil([&] { return outcome.done; }, 30000));
        if (outcome.error) {
            ADD_FAILURE() << outcome.errorText();
        }
        return outcome.result.value_or(RecordingResult{});
    }

    std::shared_ptr<SystemClock> clock = std::make_shared<SystemClock>();
    std::shared_ptr<PulseAudioCapture> audio = std::make_shared<PulseAudioCapture>(clock);
    std::vector<std::string> logs;

private:
    std::shared_ptr<QtMainExecutor> executor_ = std::make_shared<QtMainExecutor>();
    std::shared_ptr<XInput2InputMonitor> input_ =
        std::make_shared<XInput2InputMonitor>(executor_, clock, [] { return QtScreens::geometry(); });
    QTemporaryDir folder_;
    ScreenRecordServices services_;

public:
    std::shared_ptr<ScreenRecordInputOverlay> overlay =
        std::make_shared<ScreenRecordInputOverlay>(input_, clock, std::make_shared<RandomUuidSource>());
    std::unique_ptr<ScreenRecordSession> session;
};

// Paints a window white from a connection of its own: at once, with no client in between.
void paintWhite(xcb_window_t window) {
    auto own = XcbSupport::OwnConnection::open();
    ASSERT_TRUE(own.connection);
    xcb_connection_t* connection = own.connection.get();
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    const std::uint32_t white = 0xFFFFFF;
    xcb_create_gc(connection, gc, window, XCB_GC_FOREGROUND, &white);
    const xcb_rectangle_t everything{0, 0, 4096, 4096};
    xcb_poly_fill_rectangle(connection, window, gc, 1, &everything);
    XcbSupport::roundTrip(connection);
}

// The first 10 ms window of channel 0 where the tone is loud, in seconds of the file.
std::optional<double> toneOnset(const mediatest::DecodedSound& sound, double frequency) {
    constexpr std::size_t kWindow = 480;
    const std::vector<double>& samples = sound.channels.at(0);
    for (std::size_t from = 0; from + kWindow <= samples.size(); from += kWindow / 4) {
        if (mediatest::toneLevel(samples, from, kWindow, frequency) > 0.1) {
            return static_cast<double>(sound.start + static_cast<std::int64_t>(from)) / 48000;
        }
    }
    return std::nullopt;
}

bool isWhite(const std::array<int, 3>& bgr) {
    return std::all_of(bgr.begin(), bgr.end(), [](int channel) { return channel > 220; });
}

bool isDark(const std::array<int, 3>& bgr) {
    return std::all_of(bgr.begin(), bgr.end(), [](int channel) { return channel > 20 && channel < 50; });
}

TEST(ScreenRecordSessionX11, RecordsAWindowTurningWhiteInSyncWithTheMixedSoundOfSpeakersAndMicrophone) {
    Recorder recorder;
    const auto awake = testing::wakeSoundServer(*recorder.audio);
    const auto window =
        startPatternWindow({"--geometry", "320x240+200+200", "--color", "202020", "--override-redirect"});
    ScreenRecordSettings settings;
    settings.exportFormat = ScreenRecordFileFormat::mp4;
    settings.durationSeconds = 3;
    settings.framesPerSecond = 30;
    settings.showsCursor = false;
    settings.recordSystemAudio = true;
    settings.recordMicrophone = true;
    const auto outcome = recorder.start(QRect(200, 200, 320, 240), settings);
    ASSERT_EQ(recorder.session->state(), ScreenRecordSessionState::recording);
    const double started = recorder.clock->monotonicSeconds();

    std::thread microphone([&] { testing::playTone("mic_feed", *recorder.clock, 440, 2.5); });
    ASSERT_TRUE(processEventsUntil([&] { return recorder.clock->monotonicSeconds() > started + 1; }));
    std::thread speakers(
        [&] { testing::playTone("speakers", *recorder.clock, 1000, 1, [&] { paintWhite(window.window); }); });
    const RecordingResult result = recorder.wait(*outcome);
    microphone.join();
    speakers.join();
    ASSERT_TRUE(result.mp4TempURL);
    EXPECT_NE(std::find(recorder.logs.begin(), recorder.logs.end(), "record audio system=true microphone=true"),
              recorder.logs.end());

    const auto streams = mediatest::probe(*result.mp4TempURL);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].codec, AV_CODEC_ID_H264);
    EXPECT_EQ(streams[0].profile, FF_PROFILE_H264_HIGH);
    EXPECT_EQ(streams[0].width, 320);
    EXPECT_EQ(streams[0].height, 240);
    EXPECT_EQ(streams[1].codec, AV_CODEC_ID_AAC);
    EXPECT_EQ(streams[1].channels, 2);

    const auto frames = mediatest::decodeVideo(*result.mp4TempURL);
    ASSERT_FALSE(frames.empty());
    // No frame read after the recording's three seconds is in it.
    EXPECT_LT(frames.back().seconds, settings.durationSeconds);
    const auto firstWhite = std::find_if(frames.begin(), frames.end(), [](const mediatest::DecodedFrame& frame) {
        return isWhite(frame.bgr(160, 120));
    });
    ASSERT_NE(firstWhite, frames.end());
    EXPECT_NE(firstWhite, frames.end() - 1) << "the recording stopped at the paint";
    EXPECT_TRUE(isDark(frames.front().bgr(160, 120)));
    EXPECT_TRUE(std::all_of(firstWhite, frames.end(),
                            [](const mediatest::DecodedFrame& frame) { return isWhite(frame.bgr(20, 20)); }));

    const auto sound = mediatest::decodeSound(*result.mp4TempURL, 1);
    const auto onset = toneOnset(sound, 1000);
    ASSERT_TRUE(onset) << "the 1 kHz tone is not in the recording";
    EXPECT_NEAR(*onset, firstWhite->seconds, 0.1);
    EXPECT_TRUE(toneOnset(sound, 440)) << "the microphone is not in the recording";
}

// Sound that is already playing when the recording starts is in it from its first frame
// (the sound streams are open before the first frame is read), and goes on without a break
// however unevenly the sound server hands it over.
TEST(ScreenRecordSessionX11, SoundAlreadyPlayingIsRecordedFromTheFirstFrameWithoutABreak) {
    Recorder recorder;
    const auto awake = testing::wakeSoundServer(*recorder.audio);
    const auto window =
        startPatternWindow({"--geometry", "320x240+200+200", "--color", "202020", "--override-redirect"});
    // Tones on both sources that begin before the recording and outlast it, with half a
    // second in the server so that the players' own stalls leave no hole.
    std::atomic<bool> playing{false};
    std::thread speakers([&] {
        testing::playTone(
            "speakers", *recorder.clock, 1000, 4, [&] { playing = true; }, 0.5);
    });
    std::thread microphone([&] { testing::playTone("mic_feed", *recorder.clock, 440, 4, {}, 0.5); });
    ASSERT_TRUE(processEventsUntil([&] { return playing.load(); }));
    const double tonesFrom = recorder.clock->monotonicSeconds();
    ASSERT_TRUE(processEventsUntil([&] { return recorder.clock->monotonicSeconds() > tonesFrom + 0.5; }));

    ScreenRecordSettings settings;
    settings.exportFormat = ScreenRecordFileFormat::mp4;
    settings.durationSeconds = 2;
    settings.framesPerSecond = 30;
    settings.showsCursor = false;
    settings.recordSystemAudio = true;
    settings.recordMicrophone = true;
    const auto outcome = recorder.start(QRect(200, 200, 320, 240), settings);
    const RecordingResult result = recorder.wait(*outcome);
    speakers.join();
    microphone.join();
    ASSERT_TRUE(result.mp4TempURL);

    const auto frames = mediatest::decodeVideo(*result.mp4TempURL);
    ASSERT_FALSE(frames.empty());
    // The two tracks are mixed into one.
    const auto sound = mediatest::decodeSound(*result.mp4TempURL, 1);
    // Three frames of the recording: the sound may begin no later than its fourth frame.
    const double threeFrames = 3.0 / settings.framesPerSecond;
    for (const double frequency : {1000.0, 440.0}) {
        SCOPED_TRACE(frequency);
        const auto onset = toneOnset(sound, frequency);
        ASSERT_TRUE(onset) << "the tone is not in the recording";
        EXPECT_LE(*onset - frames.front().seconds, threeFrames);
        for (const mediatest::ToneBreak& gap : mediatest::followTone(sound.channels.at(0), frequency).breaks) {
            EXPECT_LT(gap.missingSeconds, mediatest::kFiveMillisecondHole)
                << "a break at " << double(sound.start + gap.at) / 48000 << " s";
        }
    }
    // -50 dB: what ffmpeg's silencedetect takes for silence.
    for (const auto& [at, length] : mediatest::silences(sound.channels, 0.00316, 240)) {
        ADD_FAILURE() << "the mix falls silent for " << double(length) / 48 << " ms at "
                      << double(sound.start + at) / 48000 << " s";
    }
}

TEST(ScreenRecordSessionX11, SpoolsAGIFAtFifteenFramesASecondNoWiderThanEightHundred) {
    Recorder recorder;
    const auto window = startPatternWindow({"--geometry", "1000x300+300+600", "--random", "5", "--override-redirect"});
    ScreenRecordSettings settings;
    settings.exportFormat = ScreenRecordFileFormat::gif;
    settings.durationSeconds = 2;
    settings.framesPerSecond = 30;
    settings.recordSystemAudio = true;
    const auto outcome = recorder.start(QRect(300, 600, 1000, 300), settings);
    const RecordingResult result = recorder.wait(*outcome);
    ASSERT_TRUE(result.gifSpool);
    const auto& frames = result.gifSpool->frames;
    // Fifteen frames a second at most, all read within the recording's two seconds. How
    // many of them a busy machine grabs in time varies, so the pace is read from the
    // frames' own times: the rate gate keeps no two closer than three quarters of a frame.
    ASSERT_GE(frames.size(), 2u);
    EXPECT_LE(frames.size(), 31u);
    EXPECT_GE(frames.front().presentationTime, 0.0);
    EXPECT_LT(frames.back().presentationTime, settings.durationSeconds);
    for (std::size_t i = 1; i < frames.size(); ++i) {
        EXPECT_GE(frames[i].presentationTime - frames[i - 1].presentationTime, 0.75 / 15 - 1e-9) << "frame " << i;
    }
    for (const ScreenRecordFrameFile& frame : frames) {
        EXPECT_LE(frame.width, 800);
    }
    EXPECT_EQ(frames.front().width, 800);
    EXPECT_EQ(frames.front().height, 240);
    std::filesystem::remove_all(result.gifSpool->directory);
}

} // namespace
} // namespace tavrilune
