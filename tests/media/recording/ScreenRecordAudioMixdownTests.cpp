#include "media/recording/ScreenRecordAudioMixdown.h"

#include <cerrno>
#include <future>
#include <regex>

#include <gtest/gtest.h>

#include "core/support/fake/FaultInjectingFileSystem.h"
#include "core/support/fake/SequentialUuidSource.h"
#include "media/recording/ScreenRecordLiveEncoder.h"
#include "tests/media/MediaTestSupport.h"
#include "tests/support/TemporaryFolder.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;
using namespace mediatest;
using namespace ScreenRecordAudioMixdown;
using AudioSource = ScreenRecordLiveEncoder::AudioSource;

constexpr double kSystemLevel = 0.3;
constexpr double kMicrophoneLevel = 0.2;

// A recording of one second: video, then a 440 Hz stereo system track and a 1 kHz mono
// microphone track, as the live encoder writes it.
void record(FileSystem& files, const fs::path& file, const std::set<AudioSource>& sources) {
    ScreenRecordLiveEncoder encoder(files);
    encoder.start(16, 16, 10, 1'000'000, file, sources);
    for (int i = 0; i < 10; ++i) {
        std::vector<std::uint8_t> bytes(16 * 16 * 4, static_cast<std::uint8_t>(i * 20));
        encoder.append(PixelBuffer::fromBytes(std::move(bytes), 16, 16, 64), i / 10.0);
        while (encoder.appendGate().inFlightCount() != 0) {
            std::this_thread::yield();
        }
    }
    if (sources.contains(AudioSource::system)) {
        encoder.appendAudio(tone(440, kSystemLevel, 48000, 2), AudioSource::system, 0, 0);
    }
    if (sources.contains(AudioSource::microphone)) {
        encoder.appendAudio(tone(1000, kMicrophoneLevel, 48000, 1), AudioSource::microphone, 0, 0);
    }
    std::promise<bool> done;
    encoder.finish([&](auto output, auto) { done.set_value(output.has_value()); });
    ASSERT_TRUE(done.get_future().get());
}

// Copies `from` into `to` stream by stream, without the video when `keepVideo` is false
// and with the video turned by 90° otherwise.
void remux(const fs::path& from, const fs::path& to, bool keepVideo) {
    AVFormatContext* input = nullptr;
    ASSERT_EQ(avformat_open_input(&input, from.c_str(), nullptr, nullptr), 0);
    InputContextPtr inputOwner(input);
    ASSERT_GE(avformat_find_stream_info(input, nullptr), 0);
    AVFormatContext* output = nullptr;
    ASSERT_GE(avformat_alloc_output_context2(&output, nullptr, "mp4", to.c_str()), 0);
    std::vector<int> mapping(input->nb_streams, -1);
    for (unsigned int i = 0; i < input->nb_streams; ++i) {
        const AVStream* source = input->streams[i];
        const bool video = source->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
        if (video && !keepVideo) {
            continue;
        }
        AVStream* stream = avformat_new_stream(output, nullptr);
        avcodec_parameters_copy(stream->codecpar, source->codecpar);
        stream->codecpar->codec_tag = 0;
        stream->time_base = source->time_base;
        if (video) {
            auto* matrix = reinterpret_cast<std::int32_t*>(
                av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(std::int32_t)));
            av_display_rotation_set(matrix, 90);
        }
        mapping[i] = stream->index;
    }
    ASSERT_GE(avio_open(&output->pb, to.c_str(), AVIO_FLAG_WRITE), 0);
    ASSERT_GE(avformat_write_header(output, nullptr), 0);
    PacketPtr packet(av_packet_alloc());
    while (av_read_frame(input, packet.get()) >= 0) {
        const int target = mapping[static_cast<std::size_t>(packet->stream_index)];
        if (target >= 0) {
            av_packet_rescale_ts(packet.get(), input->streams[packet->stream_index]->time_base,
                                 output->streams[target]->time_base);
            packet->stream_index = target;
            packet->pos = -1;
            av_interleaved_write_frame(output, packet.get());
        }
        av_packet_unref(packet.get());
    }
    av_write_trailer(output);
    avio_closep(&output->pb);
    avformat_free_context(output);
}

class MixdownTest : public ::testing::Test {
protected:
    std::vector<std::string> entries() { return posix_.listDirectory(root_); }

    ::tavrilune::testing::TemporaryFolder folder_;
    const fs::path root_ = folder_.path();
    PosixFileSystem posix_;
    FaultInjectingFileSystem files_{posix_};
    SequentialUuidSource uuids_;
};

TEST_F(MixdownTest, MixesBothTracksIntoOneStereoTrackBesideTheUntouchedVideo) {
    const fs::path recorded = root_ / "recorded.mp4";
    record(posix_, recorded, {AudioSource::system, AudioSource::microphone});
    const fs::path input = root_ / "input.mp4";
    remux(recorded, input, true);
    posix_.remove(recorded);
    const auto before = probe(input);
    ASSERT_EQ(before.size(), 3u);

    const fs::path output = mergingAudioTracks(input, files_, uuids_);

    EXPECT_EQ(output.parent_path(), root_);
    EXPECT_EQ(output.filename(), "Tavrilune-Record-00000000-0000-0000-0000-000000000001.mp4");
    EXPECT_EQ(entries(), std::vector<std::string>{output.filename().string()}) << "the input is gone";
    const auto after = probe(output);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].codec, AV_CODEC_ID_H264);
    ASSERT_EQ(after[0].packets.size(), before[0].packets.size());
    for (std::size_t i = 0; i < after[0].packets.size(); ++i) {
        EXPECT_EQ(after[0].packets[i].data, before[0].packets[i].data) << i;
    }
    EXPECT_FALSE(after[0].displayMatrix.empty());
    EXPECT_EQ(after[0].displayMatrix, before[0].displayMatrix);

    EXPECT_EQ(after[1].codec, AV_CODEC_ID_AAC);
    EXPECT_EQ(after[1].sampleRate, 48000);
    EXPECT_EQ(after[1].channels, 2);
    EXPECT_NEAR(double(after[1].bitRate), 192000, 192000 * 0.05);
    const DecodedSound mixed = decodeSound(output, 1);
    EXPECT_EQ(mixed.start, 0);
    for (const auto& channel : mixed.channels) {
        ASSERT_GE(channel.size(), 40000u);
        EXPECT_NEAR(decibels(toneLevel(channel, 9600, 24000, 440) / kSystemLevel), 0, 1);
        EXPECT_NEAR(decibels(toneLevel(channel, 9600, 24000, 1000) / kMicrophoneLevel), 0, 1);
    }
}

TEST_F(MixdownTest, LeavesAFileWithOneSoundTrackOrNoVideoAsItIs) {
    const fs::path single = root_ / "single.mp4";
    record(posix_, single, {AudioSource::microphone});
    const fs::path both = root_ / "both.mp4";
    record(posix_, both, {AudioSource::system, AudioSource::microphone});
    const fs::path soundOnly = root_ / "sound-only.mp4";
    remux(both, soundOnly, false);
    posix_.remove(both);
    const auto listing = entries();
    const std::string singleBytes = posix_.readFile(single);
    const std::string soundOnlyBytes = posix_.readFile(soundOnly);

    EXPECT_EQ(mergingAudioTracks(single, files_, uuids_), single);
    EXPECT_EQ(mergingAudioTracks(soundOnly, files_, uuids_), soundOnly);
    EXPECT_EQ(entries(), listing);
    EXPECT_EQ(posix_.readFile(single), singleBytes);
    EXPECT_EQ(posix_.readFile(soundOnly), soundOnlyBytes);
}

TEST_F(MixdownTest, AFailingOutputLeavesTheInputAndNoOutput) {
    const fs::path input = root_ / "input.mp4";
    record(posix_, input, {AudioSource::system, AudioSource::microphone});
    const std::string bytes = posix_.readFile(input);

    const struct {
        const char* operation;
        int call;
        int errorNumber;
        std::string description;
    } cases[] = {
        {"createExclusive", 1, EACCES, "写入录屏声音失败：没有写入权限。"},
        {"write", 1, ENOSPC, "写入录屏声音失败：磁盘空间不足。"},
        {"write", 2, EIO, "写入录屏声音失败：无法写入文件（错误 5）。"},
    };
    for (const auto& failure : cases) {
        SCOPED_TRACE(failure.description);
        files_.failCall(failure.operation, failure.call, failure.errorNumber);
        try {
            mergingAudioTracks(input, files_, uuids_);
            ADD_FAILURE() << "the mixdown succeeded";
        } catch (const MixdownError& error) {
            EXPECT_EQ(error.errorCase(), MixdownError::Case::writerFailed);
            EXPECT_EQ(error.description(), failure.description);
        }
        EXPECT_EQ(entries(), std::vector<std::string>{"input.mp4"});
        EXPECT_EQ(posix_.readFile(input), bytes);
    }
}

TEST_F(MixdownTest, AnUnreadableInputFailsAsAReadError) {
    const fs::path input = root_ / "broken.mp4";
    posix_.writeAtomically(input, "not a movie", 0600);
    try {
        mergingAudioTracks(input, files_, uuids_);
        FAIL() << "a broken file was mixed";
    } catch (const MixdownError& error) {
        EXPECT_EQ(error.errorCase(), MixdownError::Case::readerFailed);
        EXPECT_EQ(error.description().rfind("读取录屏声音失败：", 0), 0u);
    }
    EXPECT_EQ(entries(), std::vector<std::string>{"broken.mp4"});
}

} // namespace
} // namespace tavrilune
