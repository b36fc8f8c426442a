#include "media/recording/ScreenRecordLiveEncoder.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <future>
#include <latch>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "core/support/fake/FaultInjectingFileSystem.h"
#include "tests/media/MediaTestSupport.h"
#include "tests/support/TemporaryFolder.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;
using namespace mediatest;
using AudioSource = ScreenRecordLiveEncoder::AudioSource;
using EncoderError = ScreenRecordLiveEncoder::EncoderError;

// A BGRA frame of one colour.
PixelBuffer solidFrame(int width, int height, std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width * height * 4));
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        bytes[i] = blue;
        bytes[i + 1] = green;
        bytes[i + 2] = red;
        bytes[i + 3] = 255;
    }
    return PixelBuffer::fromBytes(std::move(bytes), width, height, width * 4);
}

struct Finished {
    std::optional<ScreenRecordLiveEncoder::Output> output;
    std::string error; // the EncoderError's description
};

Finished finishAndWait(ScreenRecordLiveEncoder& encoder) {
    std::promise<Finished> promise;
    int calls = 0;
    encoder.finish([&](std::optional<ScreenRecordLiveEncoder::Output> output, std::exception_ptr error) {
        ++calls;
        Finished finished{std::move(output), {}};
        if (error) {
            try {
                std::rethrow_exception(error);
            } catch (const EncoderError& encoderError) {
                finished.error = encoderError.description();
            }
        }
        promise.set_value(std::move(finished));
    });
    Finished result = promise.get_future().get();
    EXPECT_EQ(calls, 1);
    return result;
}

// Waits until every job queued on a recording encoder so far has run: an empty
// reserved frame is dropped on the queue but still gives its slot back, after every job
// queued before it.
void drain(ScreenRecordLiveEncoder& encoder) {
    BoundedWorkGate& gate = encoder.appendGate();
    while (!gate.tryAcquire()) {
        std::this_thread::yield();
    }
    encoder.appendReserved(PixelBuffer{}, 0);
    while (gate.inFlightCount() != 0) {
        std::this_thread::yield();
    }
}

class LiveEncoderTest : public ::testing::Test {
protected:
    ::tavrilune::testing::TemporaryFolder folder_;
    const fs::path root_ = folder_.path();
    PosixFileSystem posix_;
    FaultInjectingFileSystem files_{posix_};
};

TEST_F(LiveEncoderTest, WritesHighProfileH264AndOneAACTrackPerSource) {
    ScreenRecordLiveEncoder encoder(files_);
    const fs::path file = root_ / "out.mp4";
    constexpr int fps = 10;
    encoder.start(65, 47, fps, 500'000, file, {AudioSource::microphone, AudioSource::system});
    for (int i = 0; i < 25; ++i) {
        encoder.append(solidFrame(64, 46, std::uint8_t(i * 10), 100, 50), 3.0 + double(i) / fps);
        drain(encoder);
    }
    encoder.appendAudio(tone(440, 0.3, 4800, 2), AudioSource::system, 103.0, 100.0);
    encoder.appendAudio(tone(440, 0.3, 4800, 1), AudioSource::microphone, 103.0, 100.0);
    const Finished finished = finishAndWait(encoder);
    ASSERT_TRUE(finished.output) << finished.error;
    EXPECT_EQ(finished.output->url, file);

    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const auto streams = probe(file);
    ASSERT_EQ(streams.size(), 3u);
    const ProbedStream& video = streams[0];
    EXPECT_EQ(video.codec, AV_CODEC_ID_H264);
    EXPECT_EQ(video.profile, FF_PROFILE_H264_HIGH);
    EXPECT_EQ(video.hasBFrames, 0);
    EXPECT_EQ(video.width, 64);
    EXPECT_EQ(video.height, 46);
    EXPECT_EQ(video.primaries, AVCOL_PRI_BT709);
    EXPECT_EQ(video.transfer, AVCOL_TRC_BT709);
    EXPECT_EQ(video.matrix, AVCOL_SPC_BT709);
    EXPECT_EQ(video.range, AVCOL_RANGE_MPEG);
    EXPECT_NEAR(video.averageFrameRate, fps, fps * 0.02);
    ASSERT_EQ(video.packets.size(), 25u);
    EXPECT_TRUE(video.packets[0].key) << "the warm-up's pictures are not in the stream, nor referred to";
    int sinceKey = 0;
    for (const ProbedPacket& packet : video.packets) {
        sinceKey = packet.key ? 0 : sinceKey + 1;
        EXPECT_LT(sinceKey, fps);
    }
    // x264 states its settings in the stream: the request was raised to the minimum.
    const std::string firstPacket(video.packets[0].data.begin(), video.packets[0].data.end());
    EXPECT_NE(firstPacket.find(" bitrate=1000 "), std::string::npos);
    EXPECT_NE(firstPacket.find(" keyint=10 "), std::string::npos);

    EXPECT_EQ(streams[1].codec, AV_CODEC_ID_AAC);
    EXPECT_EQ(streams[1].sampleRate, 48000);
    EXPECT_EQ(streams[1].channels, 2);
    EXPECT_EQ(streams[2].codec, AV_CODEC_ID_AAC);
    EXPECT_EQ(streams[2].sampleRate, 48000);
    EXPECT_EQ(streams[2].channels, 1);
}

TEST_F(LiveEncoderTest, FrameSidesAreEvenAndAtLeastTwo) {
    const struct {
        int width, height, expectedWidth, expectedHeight;
    } cases[] = {{1921, 1081, 1920, 1080}, {1, 3, 2, 2}, {-5, 2, 2, 2}};
    for (const auto& size : cases) {
        SCOPED_TRACE(size.width);
        ScreenRecordLiveEncoder encoder(files_);
        const fs::path file = root_ / (std::to_string(size.width) + ".mp4");
        encoder.start(size.width, size.height, 30, 8'000'000, file, {});
        encoder.append(solidFrame(size.expectedWidth, size.expectedHeight, 0, 0, 0), 0);
        const Finished finished = finishAndWait(encoder);
        ASSERT_TRUE(finished.output) << finished.error;
        const auto streams = probe(file);
        ASSERT_EQ(streams.size(), 1u);
        EXPECT_EQ(streams[0].width, size.expectedWidth);
        EXPECT_EQ(streams[0].height, size.expectedHeight);
        EXPECT_EQ(streams[0].packets.size(), 1u);
    }
}

TEST_F(LiveEncoderTest, StampsFramesOnTicksOfTheFirstFrameAndNeverTwiceOnOneTick) {
    ScreenRecordLiveEncoder encoder(files_);
    const fs::path file = root_ / "times.mp4";
    encoder.start(16, 16, 30, 1'000'000, file, {});
    // First frame, one with the same elapsed, one from before the first, then one read a
    // moment before half a second later: on the tick before the half second, never after
    // the time it was read.
    for (const double elapsed : {5.0, 5.0, 4.0, 5.4995}) {
        encoder.append(solidFrame(16, 16, 0, 0, 0), elapsed);
        drain(encoder);
    }
    const Finished finished = finishAndWait(encoder);
    ASSERT_TRUE(finished.output) << finished.error;
    EXPECT_DOUBLE_EQ(finished.output->startOffset, 5.0);
    EXPECT_DOUBLE_EQ(finished.output->duration, 299.0 / 600);

    const auto streams = probe(file);
    ASSERT_EQ(streams.size(), 1u);
    std::vector<double> times;
    for (const ProbedPacket& packet : streams[0].packets) {
        times.push_back(packet.ptsSeconds);
    }
    ASSERT_EQ(times.size(), 4u);
    EXPECT_NEAR(times[0], 1.0 / 600, 1e-6);
    EXPECT_NEAR(times[1], 2.0 / 600, 1e-6);
    EXPECT_NEAR(times[2], 3.0 / 600, 1e-6);
    EXPECT_NEAR(times[3], 299.0 / 600, 1e-6);

    ScreenRecordLiveEncoder single(files_);
    single.start(16, 16, 30, 1'000'000, root_ / "one.mp4", {});
    single.append(solidFrame(16, 16, 0, 0, 0), 2.0);
    const Finished one = finishAndWait(single);
    ASSERT_TRUE(one.output) << one.error;
    EXPECT_DOUBLE_EQ(one.output->duration, 1.0 / 600);
    EXPECT_DOUBLE_EQ(one.output->startOffset, 2.0);
}

TEST_F(LiveEncoderTest, OverlayDrawsOnACopyAndColoursAreBT709LimitedRange) {
    ScreenRecordLiveEncoder encoder(files_);
    const fs::path file = root_ / "overlay.mp4";
    encoder.start(32, 32, 30, 1'000'000, file, {});
    const PixelBuffer black = solidFrame(32, 32, 0, 0, 0);
    encoder.append(black, 0, [](std::uint8_t* bgra, int bytesPerRow, int width, int height) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                std::uint8_t* pixel = bgra + y * bytesPerRow + x * 4;
                pixel[0] = 0;
                pixel[1] = 0;
                pixel[2] = 255; // red
            }
        }
    });
    const Finished finished = finishAndWait(encoder);
    ASSERT_TRUE(finished.output) << finished.error;
    EXPECT_TRUE(std::all_of(black.pixels, black.pixels + 32 * 32 * 4,
                            [](std::uint8_t byte) { return byte == 0 || byte == 255; }));
    EXPECT_EQ(black.pixels[2], 0) << "the caller's frame was painted on";

    // Decode the frame: pure red is Y 63, Cb 102, Cr 240 in BT.709 limited range (BT.601
    // would give Y 81).
    AVFormatContext* raw = nullptr;
    ASSERT_EQ(avformat_open_input(&raw, file.c_str(), nullptr, nullptr), 0);
    InputContextPtr context(raw);
    avformat_find_stream_info(raw, nullptr);
    const AVCodec* codec = avcodec_find_decoder(raw->streams[0]->codecpar->codec_id);
    CodecContextPtr decoder(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(decoder.get(), raw->streams[0]->codecpar);
    ASSERT_EQ(avcodec_open2(decoder.get(), codec, nullptr), 0);
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    ASSERT_GE(av_read_frame(raw, packet.get()), 0);
    avcodec_send_packet(decoder.get(), packet.get());
    avcodec_send_packet(decoder.get(), nullptr);
    ASSERT_EQ(avcodec_receive_frame(decoder.get(), frame.get()), 0);
    EXPECT_NEAR(frame->data[0][16 * frame->linesize[0] + 16], 63, 2);
    EXPECT_NEAR(frame->data[1][8 * frame->linesize[1] + 8], 102, 2);
    EXPECT_NEAR(frame->data[2][8 * frame->linesize[2] + 8], 240, 2);
}

TEST_F(LiveEncoderTest, SoundStartsAtTheFirstFrameAndKeepsItsPlaceAcrossAGap) {
    ScreenRecordLiveEncoder encoder(files_);
    const fs::path file = root_ / "sound.mp4";
    encoder.start(16, 16, 10, 1'000'000, file, {AudioSource::system, AudioSource::microphone});
    const double sessionStart = 100.0;
    // Sound before any frame is dropped.
    encoder.appendAudio(tone(3000, 0.5, 4800, 2), AudioSource::system, 100.5, sessionStart);
    for (int i = 0; i < 12; ++i) {
        encoder.append(solidFrame(16, 16, 0, 0, 0), 1.0 + i / 10.0);
        drain(encoder);
    }
    // S = 101: a 3 kHz buffer wholly before it, then a 440 Hz one starting exactly at it.
    encoder.appendAudio(tone(3000, 0.5, 480, 2), AudioSource::system, 100.9, sessionStart);
    encoder.appendAudio(tone(440, 0.5, 24000, 2), AudioSource::system, 101.0, sessionStart);
    // Microphone: 0.3 s of tone, nothing for 200 ms, then the tone again from 0.5 s.
    encoder.appendAudio(tone(1000, 0.5, 14400, 1), AudioSource::microphone, 101.0, sessionStart);
    encoder.appendAudio(tone(1000, 0.5, 24000, 1, 24000), AudioSource::microphone, 101.5, sessionStart);
    const Finished finished = finishAndWait(encoder);
    ASSERT_TRUE(finished.output) << finished.error;

    const DecodedSound system = decodeSound(file, 1);
    EXPECT_EQ(system.start, 0);
    ASSERT_GE(system.channels[0].size(), 24000u);
    EXPECT_NEAR(toneLevel(system.channels[0], 2048, 8192, 440), 0.5, 0.05);
    EXPECT_LT(toneLevel(system.channels[0], 0, 8192, 3000), 0.01);

    const DecodedSound microphone = decodeSound(file, 2);
    EXPECT_EQ(microphone.start, 0);
    const std::vector<double>& mic = microphone.channels[0];
    ASSERT_GE(mic.size(), 48000u);
    EXPECT_NEAR(toneLevel(mic, 4800, 4800, 1000), 0.5, 0.05);
    EXPECT_LT(toneLevel(mic, 16800, 4800, 1000), 0.01) << "the gap is silent";
    // The tone comes back at 0.5 s, give or take one AAC frame.
    std::size_t onset = 16800;
    while (onset < mic.size() && std::abs(mic[onset]) < 0.25) {
        ++onset;
    }
    EXPECT_NEAR(double(onset), 24000.0, 1024.0 + 48);
}

TEST_F(LiveEncoderTest, GateDropsAThirdWaitingFrameAndEverythingAfterFinish) {
    ScreenRecordLiveEncoder encoder(files_);
    const fs::path file = root_ / "gate.mp4";
    encoder.start(16, 16, 30, 1'000'000, file, {});
    std::latch release(1);
    encoder.append(solidFrame(16, 16, 0, 0, 0), 0, [&](std::uint8_t*, int, int, int) { release.wait(); });
    encoder.append(solidFrame(16, 16, 0, 0, 0), 0.1);
    EXPECT_EQ(encoder.appendGate().inFlightCount(), 2);
    encoder.append(solidFrame(16, 16, 0, 0, 0), 0.2);
    EXPECT_EQ(encoder.appendGate().inFlightCount(), 2);
    // Frames of another size or format never reach the file.
    release.count_down();
    drain(encoder);
    encoder.append(solidFrame(18, 16, 0, 0, 0), 0.3);
    drain(encoder);
    PixelBuffer rgba = solidFrame(16, 16, 0, 0, 0);
    rgba.pixelFormat = PixelBuffer::kRGBA;
    encoder.append(rgba, 0.4, [](std::uint8_t*, int, int, int) {});
    drain(encoder);
    // Another size through the reserved path is scaled.
    ASSERT_TRUE(encoder.appendGate().tryAcquire());
    encoder.appendReserved(solidFrame(40, 30, 0, 0, 0), 0.5);
    drain(encoder);

    std::promise<void> finished;
    encoder.finish([&](auto, auto) { finished.set_value(); });
    encoder.append(solidFrame(16, 16, 0, 0, 0), 0.6);
    EXPECT_FALSE(encoder.appendGate().tryAcquire());
    finished.get_future().get();
    EXPECT_EQ(probe(file)[0].packets.size(), 3u);

    ScreenRecordLiveEncoder cancelled(files_);
    cancelled.start(16, 16, 30, 1'000'000, root_ / "cancelled.mp4", {});
    cancelled.cancel();
    cancelled.append(solidFrame(16, 16, 0, 0, 0), 0);
    EXPECT_EQ(cancelled.appendGate().inFlightCount(), 0);
}

TEST_F(LiveEncoderTest, FinishWithoutFramesRemovesTheFileAndASecondFinishFails) {
    ScreenRecordLiveEncoder encoder(files_);
    const fs::path file = root_ / "empty.mp4";
    encoder.start(16, 16, 30, 1'000'000, file, {AudioSource::system});
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(finishAndWait(encoder).error, "没有写入任何视频帧。");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(finishAndWait(encoder).error, "编码器未启动。");

    ScreenRecordLiveEncoder idle(files_);
    EXPECT_EQ(finishAndWait(idle).error, "编码器未启动。");
}

TEST_F(LiveEncoderTest, StartReplacesAnOldFileAndFailsWithoutTouchingAnIrremovableOne) {
    const fs::path file = root_ / "old.mp4";
    posix_.writeAtomically(file, "old contents", 0644);
    {
        ScreenRecordLiveEncoder encoder(files_);
        encoder.start(16, 16, 30, 1'000'000, file, {});
        encoder.append(solidFrame(16, 16, 0, 0, 0), 0);
        ASSERT_TRUE(finishAndWait(encoder).output);
        EXPECT_EQ(probe(file).size(), 1u);
    }
    posix_.writeAtomically(file, "old contents", 0644);
    files_.failCall("remove", 1, EBUSY);
    ScreenRecordLiveEncoder encoder(files_);
    try {
        encoder.start(16, 16, 30, 1'000'000, file, {});
        FAIL() << "start went on past a file it could not remove";
    } catch (const FileSystemError& error) {
        EXPECT_EQ(error.errorNumber(), EBUSY);
    }
    EXPECT_EQ(posix_.readFile(file), "old contents");
}

TEST_F(LiveEncoderTest, AStartThatFailsAfterCreatingTheFileLeavesItForCancel) {
    const fs::path file = root_ / "failed.mp4";
    files_.failCall("write", 1, EIO);
    ScreenRecordLiveEncoder encoder(files_);
    try {
        encoder.start(16, 16, 30, 1'000'000, file, {});
        FAIL() << "start succeeded";
    } catch (const EncoderError& error) {
        EXPECT_EQ(error.errorCase(), EncoderError::Case::writerFailed);
        EXPECT_EQ(error.description(), "无法写入文件（错误 5）。");
    }
    EXPECT_TRUE(fs::exists(file));
    encoder.append(solidFrame(16, 16, 0, 0, 0), 0);
    EXPECT_EQ(encoder.appendGate().inFlightCount(), 0);
    encoder.cancel();
    finishAndWait(encoder); // runs after the cancel
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(LiveEncoderTest, AFullDiskStopsTheWriterAndFinishSaysSo) {
    const fs::path file = root_ / "full.mp4";
    ScreenRecordLiveEncoder encoder(files_);
    encoder.start(64, 64, 30, 8'000'000, file, {});
    files_.failCall("write", 1, ENOSPC);
    const int writesBefore = files_.callCount("write");
    // Noise does not compress, so the writer's buffer fills within a few frames.
    std::uint32_t seed = 1;
    for (int i = 0; i < 60; ++i) {
        std::vector<std::uint8_t> bytes(64 * 64 * 4);
        for (auto& byte : bytes) {
            seed = seed * 1664525u + 1013904223u;
            byte = static_cast<std::uint8_t>(seed >> 24);
        }
        encoder.append(PixelBuffer::fromBytes(std::move(bytes), 64, 64, 256), i / 30.0);
        drain(encoder);
    }
    EXPECT_EQ(files_.callCount("write"), writesBefore + 1) << "appends after the failure still wrote";
    const Finished finished = finishAndWait(encoder);
    EXPECT_FALSE(finished.output);
    EXPECT_EQ(finished.error, "磁盘空间不足。");
    EXPECT_TRUE(fs::exists(file));
    encoder.cancel();
    finishAndWait(encoder); // runs after the cancel
    EXPECT_FALSE(fs::exists(file));
}

// The writer keeps room for the file's end set aside; once the disk has no more to set
// aside it stops taking frames, says so once, and finishes a whole file in that room.
TEST_F(LiveEncoderTest, ADiskWithoutRoomToSetAsideStopsTheWriterWhichStillEndsTheFile) {
    const fs::path file = root_ / "stopped.mp4";
    std::atomic<int> stops{0};
    std::string reason;
    ScreenRecordLiveEncoder encoder(files_);
    encoder.start(64, 64, 30, 8'000'000, file, {}, [&](std::string why) {
        reason = std::move(why);
        ++stops;
    });
    files_.failCall("reserve", 1, ENOSPC);
    std::uint32_t seed = 1;
    int appended = 0;
    for (; stops == 0 && appended < 2000; ++appended) {
        std::vector<std::uint8_t> bytes(64 * 64 * 4);
        for (auto& byte : bytes) {
            seed = seed * 1664525u + 1013904223u;
            byte = static_cast<std::uint8_t>(seed >> 24);
        }
        encoder.append(PixelBuffer::fromBytes(std::move(bytes), 64, 64, 256), appended / 30.0);
        drain(encoder);
    }
    ASSERT_EQ(stops, 1) << "the writer never ran out of room";
    EXPECT_EQ(reason, "磁盘空间不足。");
    for (int more = 0; more < 10; ++more) {
        encoder.append(solidFrame(64, 64, 0, 0, 0), (appended + more) / 30.0);
        drain(encoder);
    }
    const Finished finished = finishAndWait(encoder);
    ASSERT_TRUE(finished.output) << finished.error;
    EXPECT_EQ(stops, 1);
    EXPECT_LE(finished.output->framesWritten, appended);
    EXPECT_EQ(probe(file)[0].packets.size(), static_cast<std::size_t>(finished.output->framesWritten));
    EXPECT_EQ(decodeVideo(file).size(), static_cast<std::size_t>(finished.output->framesWritten));

    // Without room for a file's end, a recording does not start.
    files_.failCall("reserve", 1, ENOSPC);
    ScreenRecordLiveEncoder refused(files_);
    try {
        refused.start(64, 64, 30, 8'000'000, root_ / "refused.mp4", {});
        ADD_FAILURE() << "started on a full disk";
    } catch (const EncoderError& error) {
        EXPECT_EQ(error.description(), "磁盘空间不足。");
    }
    refused.cancel();
}

TEST_F(LiveEncoderTest, AFinishWhoseLastWriteFailsRemovesThePartialFile) {
    const fs::path file = root_ / "last.mp4";
    ScreenRecordLiveEncoder encoder(files_);
    encoder.start(16, 16, 30, 1'000'000, file, {});
    encoder.append(solidFrame(16, 16, 0, 0, 0), 0);
    drain(encoder);
    files_.failCall("write", 1, EDQUOT);
    const Finished finished = finishAndWait(encoder);
    EXPECT_EQ(finished.error, "磁盘空间不足。");
    EXPECT_FALSE(fs::exists(file));
}

} // namespace
} // namespace tavrilune
