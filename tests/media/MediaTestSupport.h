#pragma once

// Reading back the files the media layer writes, with libavformat and libavcodec, and
// measuring the sound in them.

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <numbers>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "core/support/FileSystem.h"
#include "media/ffmpeg/FFmpegPointers.h"
#include "media/recording/ScreenRecordLiveEncoder.h"

namespace tavrilune::mediatest {

struct ProbedPacket {
    std::int64_t pts = 0;
    double ptsSeconds = 0;
    bool key = false;
    std::vector<std::uint8_t> data;
};

struct ProbedStream {
    AVMediaType type = AVMEDIA_TYPE_UNKNOWN;
    AVCodecID codec = AV_CODEC_ID_NONE;
    int profile = 0;
    int width = 0;
    int height = 0;
    int sampleRate = 0;
    int channels = 0;
    std::int64_t bitRate = 0;
    int hasBFrames = -1;
    AVColorPrimaries primaries = AVCOL_PRI_UNSPECIFIED;
    AVColorTransferCharacteristic transfer = AVCOL_TRC_UNSPECIFIED;
    AVColorSpace matrix = AVCOL_SPC_UNSPECIFIED;
    AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
    double averageFrameRate = 0;
    std::vector<std::uint8_t> displayMatrix;
    std::vector<ProbedPacket> packets;
};

inline std::vector<ProbedStream> probe(const std::filesystem::path& path) {
    AVFormatContext* raw = nullptr;
    EXPECT_EQ(avformat_open_input(&raw, path.c_str(), nullptr, nullptr), 0) << path;
    if (raw == nullptr) {
        return {};
    }
    InputContextPtr context(raw);
    EXPECT_GE(avformat_find_stream_info(raw, nullptr), 0);
    std::vector<ProbedStream> streams;
    for (unsigned int i = 0; i < raw->nb_streams; ++i) {
        const AVStream* stream = raw->streams[i];
        const AVCodecParameters* parameters = stream->codecpar;
        ProbedStream probed;
        probed.type = parameters->codec_type;
        probed.codec = parameters->codec_id;
        probed.profile = parameters->profile;
        probed.width = parameters->width;
        probed.height = parameters->height;
        probed.sampleRate = parameters->sample_rate;
        probed.channels = parameters->ch_layout.nb_channels;
        probed.bitRate = parameters->bit_rate;
        probed.hasBFrames = parameters->video_delay;
        probed.primaries = parameters->color_primaries;
        probed.transfer = parameters->color_trc;
        probed.matrix = parameters->color_space;
        probed.range = parameters->color_range;
        probed.averageFrameRate = av_q2d(stream->avg_frame_rate);
        std::size_t size = 0;
        if (const std::uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size)) {
            probed.displayMatrix.assign(matrix, matrix + size);
        }
        streams.push_back(std::move(probed));
    }
    PacketPtr packet(av_packet_alloc());
    while (av_read_frame(raw, packet.get()) >= 0) {
        const AVStream* stream = raw->streams[packet->stream_index];
        ProbedPacket probed;
        probed.pts = packet->pts;
        probed.ptsSeconds = double(packet->pts) * av_q2d(stream->time_base);
        probed.key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
        probed.data.assign(packet->data, packet->data + packet->size);
        streams[static_cast<std::size_t>(packet->stream_index)].packets.push_back(std::move(probed));
        av_packet_unref(packet.get());
    }
    return streams;
}

// One decoded sound track as 16-bit samples, one vector per channel, from time zero:
// what comes before the first decoded sample is left out and counted in `start`.
struct DecodedSound {
    std::int64_t start = 0; // sample frames at 48 kHz
    std::vector<std::vector<double>> channels;
};

// Decodes every frame of track `streamIndex` and hands each to `onFrame` with its track.
template <class OnFrame>
void decodeTrack(const std::filesystem::path& path, int streamIndex, OnFrame onFrame) {
    AVFormatContext* raw = nullptr;
    EXPECT_EQ(avformat_open_input(&raw, path.c_str(), nullptr, nullptr), 0) << path;
    if (raw == nullptr) {
        return;
    }
    InputContextPtr context(raw);
    EXPECT_GE(avformat_find_stream_info(raw, nullptr), 0);
    if (streamIndex < 0 || static_cast<unsigned int>(streamIndex) >= raw->nb_streams) {
        ADD_FAILURE() << "no track " << streamIndex;
        return;
    }
    const AVStream* stream = raw->streams[streamIndex];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    CodecContextPtr decoder(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(decoder.get(), stream->codecpar);
    decoder->pkt_timebase = stream->time_base;
    EXPECT_EQ(avcodec_open2(decoder.get(), codec, nullptr), 0);
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    const auto receive = [&] {
        while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            onFrame(*stream, *frame);
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(raw, packet.get()) >= 0) {
        if (packet->stream_index == streamIndex) {
            avcodec_send_packet(decoder.get(), packet.get());
            receive();
        }
        av_packet_unref(packet.get());
    }
    avcodec_send_packet(decoder.get(), nullptr);
    receive();
}

inline DecodedSound decodeSound(const std::filesystem::path& path, int streamIndex) {
    DecodedSound sound;
    bool first = true;
    decodeTrack(path, streamIndex, [&](const AVStream& stream, const AVFrame& frame) {
        if (first) {
            sound.start = av_rescale_q(frame.best_effort_timestamp, stream.time_base, AVRational{1, 48000});
            sound.channels.resize(static_cast<std::size_t>(frame.ch_layout.nb_channels));
            first = false;
        }
        EXPECT_EQ(frame.format, AV_SAMPLE_FMT_FLTP);
        for (std::size_t c = 0; c < sound.channels.size(); ++c) {
            const auto* plane = reinterpret_cast<const float*>(frame.extended_data[c]);
            sound.channels[c].insert(sound.channels[c].end(), plane, plane + frame.nb_samples);
        }
    });
    return sound;
}

// One decoded video frame as BGRA, rows width × 4 bytes apart.
struct DecodedFrame {
    double seconds = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgra;

    // Blue, green, red at (x, y).
    std::array<int, 3> bgr(int x, int y) const {
        const std::uint8_t* pixel = bgra.data() + (static_cast<std::size_t>(y) * width + x) * 4;
        return {pixel[0], pixel[1], pixel[2]};
    }
};

// Every frame of the first video track, in presentation order.
inline std::vector<DecodedFrame> decodeVideo(const std::filesystem::path& path) {
    std::vector<DecodedFrame> frames;
    int index = -1;
    for (const ProbedStream& stream : probe(path)) {
        ++index;
        if (stream.type == AVMEDIA_TYPE_VIDEO) {
            break;
        }
    }
    ScalerPtr scaler;
    decodeTrack(path, index, [&](const AVStream& stream, const AVFrame& frame) {
        DecodedFrame decoded;
        decoded.seconds = double(frame.best_effort_timestamp) * av_q2d(stream.time_base);
        decoded.width = frame.width;
        decoded.height = frame.height;
        decoded.bgra.resize(static_cast<std::size_t>(frame.width) * frame.height * 4);
        scaler.reset(sws_getCachedContext(scaler.release(), frame.width, frame.height,
                                          static_cast<AVPixelFormat>(frame.format), frame.width, frame.height,
                                          AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr));
        const int* coefficients = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(scaler.get(), coefficients, 0, coefficients, 1, 0, 1 << 16, 1 << 16);
        std::uint8_t* const target[] = {decoded.bgra.data()};
        const int strides[] = {frame.width * 4};
        sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, target, strides);
        frames.push_back(std::move(decoded));
    });
    return frames;
}

// The amplitude of the `frequency` component of samples [from, from + count) at 48 kHz
// (Goertzel), on a scale where a full-scale sine has 1.
inline double toneLevel(const std::vector<double>& samples, std::size_t from, std::size_t count, double frequency) {
    const double omega = 2 * std::numbers::pi * frequency / 48000;
    const double coefficient = 2 * std::cos(omega);
    double previous = 0;
    double beforePrevious = 0;
    for (std::size_t i = from; i < from + count && i < samples.size(); ++i) {
        const double current = samples[i] + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    const double power =
        previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    return 2 * std::sqrt(std::max(power, 0.0)) / double(count);
}

inline double decibels(double ratio) { return 20 * std::log10(ratio); }

// Interleaved 16-bit samples of a sine at 48 kHz starting at sample `phase`.
inline std::vector<std::int16_t> tone(double frequency, double amplitude, int frames, int channels,
                                      std::int64_t phase = 0) {
    std::vector<std::int16_t> samples;
    samples.reserve(static_cast<std::size_t>(frames * channels));
    for (int i = 0; i < frames; ++i) {
        const double value = amplitude * std::sin(2 * std::numbers::pi * frequency * double(phase + i) / 48000);
        for (int c = 0; c < channels; ++c) {
            samples.push_back(static_cast<std::int16_t>(std::lround(value * 32767)));
        }
    }
    return samples;
}

// Sound handed to the live encoder: interleaved samples of the source's channel count,
// the first played `start` seconds after the first frame.
struct RecordedSound {
    ScreenRecordLiveEncoder::AudioSource source = ScreenRecordLiveEncoder::AudioSource::system;
    std::vector<std::int16_t> samples;
    double start = 0;
};

// Paints frame `index` of a recording: BGRA bytes, rows width × 4 apart, all opaque.
using PaintFrame = std::function<void(std::uint8_t* bgra, int index)>;

// A recording as the live encoder writes it: `frames` frames of width × height at `fps`,
// none dropped, with the given sounds.
inline void recordLive(FileSystem& files, const std::filesystem::path& path, int width, int height, int fps, int frames,
                       const PaintFrame& paint, const std::vector<RecordedSound>& sounds = {}) {
    std::set<ScreenRecordLiveEncoder::AudioSource> sources;
    for (const RecordedSound& sound : sounds) {
        sources.insert(sound.source);
    }
    ScreenRecordLiveEncoder encoder(files);
    encoder.start(width, height, fps, 4'000'000, path, sources);
    for (int index = 0; index < frames; ++index) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 4, 255);
        paint(bytes.data(), index);
        encoder.append(PixelBuffer::fromBytes(std::move(bytes), width, height, width * 4), double(index) / fps);
        while (encoder.appendGate().inFlightCount() != 0) {
            std::this_thread::yield();
        }
    }
    for (const RecordedSound& sound : sounds) {
        encoder.appendAudio(sound.samples, sound.source, sound.start, 0);
    }
    std::promise<std::string> done;
    encoder.finish([&](auto output, std::exception_ptr error) {
        std::string failure;
        if (!output) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& exception) {
                failure = exception.what();
            }
        }
        done.set_value(failure);
    });
    const std::string failure = done.get_future().get();
    ASSERT_TRUE(failure.empty()) << failure;
}

// Luma of a decoded pixel (BT.709 weights), 0...255.
inline double luma(const std::array<int, 3>& bgr) { return 0.0722 * bgr[0] + 0.7152 * bgr[1] + 0.2126 * bgr[2]; }

} // namespace tavrilune::mediatest
