#include "media/recording/ScreenRecordAutoZoomRenderer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <stop_token>

#include <gtest/gtest.h>

#include "core/support/CancellationError.h"
#include "core/support/FileErrorText.h"
#include "core/support/fake/FaultInjectingFileSystem.h"
#include "media/ffmpeg/AacTrackWriter.h"
#include "media/ffmpeg/Mp4Writer.h"
#include "tests/media/MediaTestSupport.h"
#include "tests/support/TemporaryFolder.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;
using namespace mediatest;
using namespace ScreenRecordAutoZoomRenderer;
using AudioSource = ScreenRecordLiveEncoder::AudioSource;

constexpr int kRecordingWidth = 320;
constexpr int kRecordingHeight = 240;
constexpr int kFps = 10;

using Colour = std::array<int, 3>; // blue, green, red
constexpr Colour kRed{40, 40, 200};
constexpr Colour kGreen{40, 200, 40};
constexpr Colour kBlue{200, 40, 40};
constexpr Colour kYellow{40, 200, 200};

// Four coloured quadrants: red, green over blue, yellow.
void paintQuadrants(std::uint8_t* bgra, int /*index*/) {
    for (int y = 0; y < kRecordingHeight; ++y) {
        for (int x = 0; x < kRecordingWidth; ++x) {
            const bool right = x >= kRecordingWidth / 2;
            const bool bottom = y >= kRecordingHeight / 2;
            const Colour& colour = bottom ? (right ? kYellow : kBlue) : (right ? kGreen : kRed);
            std::uint8_t* pixel = bgra + (static_cast<std::size_t>(y) * kRecordingWidth + x) * 4;
            pixel[0] = static_cast<std::uint8_t>(colour[0]);
            pixel[1] = static_cast<std::uint8_t>(colour[1]);
            pixel[2] = static_cast<std::uint8_t>(colour[2]);
        }
    }
}

void expectColour(const DecodedFrame& frame, int x, int y, const Colour& expected) {
    const Colour actual = frame.bgr(x, y);
    for (std::size_t channel = 0; channel < 3; ++channel) {
        EXPECT_NEAR(actual[channel], expected[channel], 16) << "at (" << x << ", " << y << ") channel " << channel;
    }
}

ScreenRecordCameraTrack fixedCamera(double scale, double centerX, double centerY) {
    return ScreenRecordCameraTrack(kFps, {{0, scale, centerX, centerY}});
}

std::string contents(const fs::path& path) {
    PosixFileSystem files;
    return files.readFile(path);
}

class AutoZoomRendererTest : public ::testing::Test {
protected:
    // A source over a selection of the input's size in points.
    static ScreenRecordAutoZoomSource source(std::int64_t outputWidth, std::int64_t outputHeight) {
        ScreenRecordAutoZoomSource source;
        source.telemetry.selectionWidth = kRecordingWidth;
        source.telemetry.selectionHeight = kRecordingHeight;
        source.telemetry.duration = 1;
        source.framesPerSecond = kFps;
        source.outputWidth = outputWidth;
        source.outputHeight = outputHeight;
        return source;
    }

    fs::path quadrants(int frames = 5, const std::vector<RecordedSound>& sounds = {}) {
        const fs::path path = root_ / "input.mp4";
        recordLive(posix_, path, kRecordingWidth, kRecordingHeight, kFps, frames, paintQuadrants, sounds);
        return path;
    }

    void renderInto(const fs::path& input, const ScreenRecordCameraTrack& track,
                    const ScreenRecordAutoZoomSource& source, const Progress& onProgress = {},
                    std::stop_token stop = {}) {
        render(input, output_, track, source, {}, onProgress, std::move(stop), files_);
    }

    ::tavrilune::testing::TemporaryFolder folder_;
    const fs::path root_ = folder_.path();
    const fs::path output_ = root_ / "Tavrilune-AutoZoom-1.mp4";
    PosixFileSystem posix_;
    FaultInjectingFileSystem files_{posix_};
};

TEST_F(AutoZoomRendererTest, UnzoomedCameraShowsTheWholeFrameAtTheOutputSize) {
    const fs::path input = quadrants();
    const std::string original = contents(input);
    struct Case {
        int width;
        int height;
    };
    // Kept, enlarged, shrunk (Lanczos) and stretched.
    for (const Case& size : {Case{320, 240}, Case{480, 360}, Case{160, 120}, Case{400, 200}}) {
        SCOPED_TRACE(::testing::Message() << size.width << "x" << size.height);
        std::vector<double> progress;
        renderInto(input, fixedCamera(1, 0.5, 0.5), source(size.width, size.height),
                   [&](double fraction) { progress.push_back(fraction); });

        const auto frames = decodeVideo(output_);
        const auto inputFrames = decodeVideo(input);
        ASSERT_EQ(frames.size(), inputFrames.size());
        for (std::size_t i = 0; i < frames.size(); ++i) {
            EXPECT_NEAR(frames[i].seconds, inputFrames[i].seconds, 1e-6) << "frames keep their own times";
            ASSERT_EQ(frames[i].width, size.width);
            ASSERT_EQ(frames[i].height, size.height);
        }
        const DecodedFrame& last = frames.back();
        expectColour(last, size.width / 4, size.height / 4, kRed);
        expectColour(last, size.width * 3 / 4, size.height / 4, kGreen);
        expectColour(last, size.width / 4, size.height * 3 / 4, kBlue);
        expectColour(last, size.width * 3 / 4, size.height * 3 / 4, kYellow);

        ASSERT_EQ(progress.size(), frames.size() + 1);
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        EXPECT_GE(progress.front(), 0.0);
        EXPECT_EQ(progress.back(), 1.0);
        EXPECT_EQ(contents(input), original) << "the input is only read";
    }
}

TEST_F(AutoZoomRendererTest, DoubleZoomOnTheUpperLeftQuarterShowsOnlyItsColour) {
    renderInto(quadrants(), fixedCamera(2, 0.25, 0.25), source(kRecordingWidth, kRecordingHeight));

    const auto frames = decodeVideo(output_);
    ASSERT_FALSE(frames.empty());
    const DecodedFrame& frame = frames.back();
    for (const auto& [x, y] : {std::pair{160, 120}, {24, 18}, {296, 18}, {24, 222}, {296, 222}}) {
        expectColour(frame, x, y, kRed);
    }
}

// The red-green edge seen at double zoom while the camera pans 0.15 source pixels a
// frame: its place in each output frame, found to a fraction of a pixel where the
// brightness crosses half way, must move 0.3 px every frame, never stand still or jump
// a whole pixel as a crop in whole pixels would.
TEST_F(AutoZoomRendererTest, SlowPanMovesThePictureByFractionsOfAPixelEveryFrame) {
    constexpr int frames = 30;
    constexpr double sourceStep = 0.15;
    std::vector<ScreenRecordCameraKeyframe> keyframes;
    for (int i = 0; i < frames; ++i) {
        keyframes.push_back({double(i) / kFps, 2, 0.5 + sourceStep * i / kRecordingWidth, 0.25});
    }
    renderInto(quadrants(frames), ScreenRecordCameraTrack(kFps, keyframes), source(kRecordingWidth, kRecordingHeight));

    const auto decoded = decodeVideo(output_);
    ASSERT_EQ(decoded.size(), std::size_t(frames));
    const double middle = (luma(kRed) + luma(kGreen)) / 2;
    std::vector<double> edges;
    for (const DecodedFrame& frame : decoded) {
        double sum = 0;
        int rows = 0;
        for (int y = 40; y < 80; y += 4) {
            for (int x = 100; x < 220; ++x) {
                const double before = luma(frame.bgr(x - 1, y));
                const double after = luma(frame.bgr(x, y));
                if (before < middle && after >= middle) {
                    sum += x - 1 + (middle - before) / (after - before);
                    ++rows;
                    break;
                }
            }
        }
        ASSERT_GT(rows, 0);
        edges.push_back(sum / rows);
    }
    EXPECT_NEAR(edges.front(), 160, 1);
    for (std::size_t i = 1; i < edges.size(); ++i) {
        EXPECT_NEAR(edges[i] - edges[i - 1], -2 * sourceStep, 0.12) << "frame " << i;
    }
}

TEST_F(AutoZoomRendererTest, SettingsMakeSidesEvenAndTakeTheQualitysBitrate) {
    struct Case {
        std::int64_t width;
        std::int64_t height;
        std::int64_t fps;
        ScreenRecordQuality quality;
        VideoSettings expected;
    };
    const Case cases[] = {
        {1279, 720, 30, ScreenRecordQuality::high, {1278, 720, 30, 11'041'920}},
        {1, 1, 30, ScreenRecordQuality::high, {2, 2, 30, 8'000'000}},
        {1920, 1080, 60, ScreenRecordQuality::high, {1920, 1080, 60, 37'324'800}},
        {320, 240, 15, ScreenRecordQuality::low, {320, 240, 15, 1'200'000}},
        {640, 480, 0, ScreenRecordQuality::low, {640, 480, 1, 1'228'800}},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(::testing::Message() << entry.width << "x" << entry.height << "@" << entry.fps);
        ScreenRecordAutoZoomSource source;
        source.outputWidth = entry.width;
        source.outputHeight = entry.height;
        source.framesPerSecond = entry.fps;
        source.quality = entry.quality;
        EXPECT_EQ(videoSettings(source), entry.expected);
    }
}

TEST_F(AutoZoomRendererTest, WritesHighProfileH264TaggedBT709AtTheEvenedSize) {
    const fs::path input = quadrants();
    struct Case {
        std::int64_t width;
        std::int64_t height;
        int expectedWidth;
        int expectedHeight;
    };
    for (const Case& size : {Case{1279, 9, 1278, 8}, Case{1, 1, 2, 2}}) {
        SCOPED_TRACE(::testing::Message() << size.width << "x" << size.height);
        renderInto(input, fixedCamera(1, 0.5, 0.5), source(size.width, size.height));

        const auto streams = probe(output_);
        ASSERT_EQ(streams.size(), 1u);
        const ProbedStream& video = streams[0];
        EXPECT_EQ(video.codec, AV_CODEC_ID_H264);
        EXPECT_EQ(video.profile, FF_PROFILE_H264_HIGH);
        EXPECT_EQ(video.hasBFrames, 0);
        EXPECT_EQ(video.width, size.expectedWidth);
        EXPECT_EQ(video.height, size.expectedHeight);
        EXPECT_EQ(video.primaries, AVCOL_PRI_BT709);
        EXPECT_EQ(video.transfer, AVCOL_TRC_BT709);
        EXPECT_EQ(video.matrix, AVCOL_SPC_BT709);
        EXPECT_EQ(video.range, AVCOL_RANGE_MPEG);
        ASSERT_EQ(video.packets.size(), 5u);
        // x264 states its settings in the stream: one key frame a second, the high
        // quality's minimum rate.
        const std::string first(video.packets[0].data.begin(), video.packets[0].data.end());
        EXPECT_NE(first.find(" keyint=10 "), std::string::npos);
        EXPECT_NE(first.find(" bitrate=8000 "), std::string::npos);
    }
}

TEST_F(AutoZoomRendererTest, InputWithoutSoundGivesOutputWithout) {
    renderInto(quadrants(), fixedCamera(1.5, 0.5, 0.5), source(kRecordingWidth, kRecordingHeight));

    const auto streams = probe(output_);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].type, AVMEDIA_TYPE_VIDEO);
}

// The first sample frame, in 48 kHz steps of 128, at which the tone is at least half as
// loud as it will be; no value when it never is.
std::optional<std::int64_t> onset(const DecodedSound& sound, double frequency, double level) {
    const std::vector<double>& left = sound.channels.at(0);
    for (std::size_t at = 0; at + 1024 <= left.size(); at += 128) {
        if (toneLevel(left, at, 1024, frequency) >= level / 2) {
            return sound.start + static_cast<std::int64_t>(at);
        }
    }
    return std::nullopt;
}

TEST_F(AutoZoomRendererTest, TwoSoundTracksBecomeOneStereoTrackWithUnchangedTiming) {
    // System sound from 0.5 s, the microphone from 1.2 s, in a two-second recording.
    const fs::path input = quadrants(20, {{AudioSource::system, tone(440, 0.3, 48000, 2), 0.5},
                                          {AudioSource::microphone, tone(1000, 0.2, 24000, 1), 1.2}});
    ASSERT_EQ(probe(input).size(), 3u);

    renderInto(input, fixedCamera(2, 0.5, 0.5), source(kRecordingWidth, kRecordingHeight));

    const auto streams = probe(output_);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[1].codec, AV_CODEC_ID_AAC);
    EXPECT_EQ(streams[1].sampleRate, 48000);
    EXPECT_EQ(streams[1].channels, 2);
    const DecodedSound mixed = decodeSound(output_, 1);
    ASSERT_EQ(mixed.channels.size(), 2u);
    // A window of 1024 samples reaches half level up to 512 samples before the onset.
    const auto system = onset(mixed, 440, 0.3);
    ASSERT_TRUE(system);
    EXPECT_NEAR(double(*system), 24000 - 512, 1024 + 128);
    const auto microphone = onset(mixed, 1000, 0.2);
    ASSERT_TRUE(microphone);
    EXPECT_NEAR(double(*microphone), 57600 - 512, 1024 + 128);
}

// An MP4 holding only an AAC track.
void writeSoundOnly(FileSystem& files, const fs::path& path) {
    Mp4Writer writer(files.createExclusive(path, 0600));
    AacTrackWriter sound(writer, 2, 128'000);
    writer.writeHeader();
    sound.appendContiguous(tone(440, 0.3, 48000, 2));
    sound.finish();
    writer.finish();
}

TEST_F(AutoZoomRendererTest, UnreadableInputsFailWithTheirReasonAndLeaveNoOutput) {
    const fs::path soundOnly = root_ / "sound.mp4";
    writeSoundOnly(posix_, soundOnly);
    const fs::path garbage = root_ / "garbage.mp4";
    posix_.writeAtomically(garbage, "not a movie", 0600);
    struct Case {
        fs::path input;
        RenderError::Case error;
        std::string description; // its beginning
    };
    const Case cases[] = {
        {soundOnly, RenderError::Case::noVideoTrack, "录屏文件中没有视频轨道。"},
        {garbage, RenderError::Case::readerFailed, "读取录屏失败："},
        {root_ / "missing.mp4", RenderError::Case::readerFailed, "读取录屏失败：" + fileErrorText(ENOENT)},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.input.filename().string());
        try {
            renderInto(entry.input, fixedCamera(1, 0.5, 0.5), source(kRecordingWidth, kRecordingHeight));
            ADD_FAILURE() << "rendered";
        } catch (const RenderError& error) {
            EXPECT_EQ(error.errorCase(), entry.error);
            EXPECT_EQ(error.description().rfind(entry.description, 0), 0u) << error.description();
        }
        EXPECT_FALSE(posix_.status(output_));
    }
}

TEST_F(AutoZoomRendererTest, StoppingMidRenderDeletesThePartialOutput) {
    const fs::path input = quadrants(20);
    const std::string original = contents(input);
    std::stop_source stop;
    int calls = 0;
    const auto stopAtTheFifthFrame = [&](double) {
        if (++calls == 5) {
            stop.request_stop();
        }
    };
    EXPECT_THROW(renderInto(input, fixedCamera(2, 0.3, 0.3), source(kRecordingWidth, kRecordingHeight),
                            stopAtTheFifthFrame, stop.get_token()),
                 CancellationError);
    EXPECT_EQ(calls, 5) << "no frame after the request";
    EXPECT_FALSE(posix_.status(output_));
    EXPECT_EQ(contents(input), original);
}

TEST_F(AutoZoomRendererTest, ReplacesAFileAtTheOutput) {
    posix_.writeAtomically(output_, "an older render", 0644);

    renderInto(quadrants(), fixedCamera(1, 0.5, 0.5), source(kRecordingWidth, kRecordingHeight));

    EXPECT_EQ(decodeVideo(output_).size(), 5u);
    struct stat info {};
    ASSERT_EQ(::stat(output_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(AutoZoomRendererTest, AFailedWriteFailsWithItsReasonAndLeavesNoOutput) {
    const fs::path input = quadrants();
    files_.failCall("write", 1, ENOSPC);
    try {
        renderInto(input, fixedCamera(1, 0.5, 0.5), source(kRecordingWidth, kRecordingHeight));
        ADD_FAILURE() << "rendered";
    } catch (const RenderError& error) {
        EXPECT_EQ(error.errorCase(), RenderError::Case::writerFailed);
        EXPECT_EQ(error.description(), "写入运镜视频失败：" + fileErrorText(ENOSPC));
    }
    EXPECT_FALSE(posix_.status(output_));
}

} // namespace
} // namespace tavrilune
