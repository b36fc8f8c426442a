#pragma once

#include <cstdint>
#include <vector>

#include "media/ffmpeg/FFmpegPointers.h"
#include "media/ffmpeg/Mp4Writer.h"

namespace tavrilune {

// The video track of a recording: H.264 High profile from YUV 4:2:0 frames, no B-frames,
// one key frame per second, tagged BT.709 with limited range. x264 encodes several frames
// at once, one on each of its threads, so a frame's packet comes out a few frames after
// it went in; finish() drains them. Created before the writer's header is written.
// Failures throw MediaError.
class H264TrackWriter {
public:
    static constexpr std::int64_t kMinimumBitrate = 1'000'000;

    struct Settings {
        // Even sides of at least 2 (see evenSide).
        int width = 2;
        int height = 2;
        // Frames per second; sets the key-frame interval and the length of a frame whose
        // packet carries none.
        int fps = 30;
        // Raised to kMinimumBitrate.
        std::int64_t bitrate = kMinimumBitrate;
        // The unit of the frames' presentation times.
        AVRational timeBase{1, 600};
        // x264's threads, each encoding a frame; 0 lets it choose from the processor count.
        int threads = 0;
    };

    H264TrackWriter(Mp4Writer& writer, const Settings& settings);

    // Rounded toward zero to an even number, at least 2: 4:2:0 needs even sides.
    static int evenSide(std::int64_t side);

    // Encodes a few pictures of a scrolling page with the track's own encoder and drops
    // what comes of them, before the first frame. x264 makes its picture buffers as its first frames
    // need them, and memory never touched before can cost many times its use (a virtual
    // machine's first touch of a page): those frames would take several frame times each,
    // and a live recording would lose the frames behind them. The first frame encoded
    // afterwards starts the stream as a key frame, carrying x264's note of its settings.
    void warmUp();

    // A YUV 4:2:0 frame of `width` × `height` with the track's colour description, for a
    // caller that keeps frames of its own to encode.
    static FramePtr makeFrame(int width, int height);

    AVCodecContext& codec() { return *codec_; }
    // A frame of the track's size and format to draw the next picture into; it is made
    // writable here, so the encoder never sees it change under a frame it still holds.
    AVFrame& nextFrame();
    // Encodes `frame` (a YUV 4:2:0 frame of the track's size with its pts set, after a
    // warm-up not below zero) and writes what the encoder gives back. Returns once x264
    // holds its own copy of the frame.
    void encode(const AVFrame& frame);
    // Drains the encoder.
    void finish();

private:
    void send(const AVFrame* frame);
    // Drops what the warm-up's pictures gave, keeping the note of settings for the first
    // packet of the stream.
    bool keepPacket(AVPacket& packet);

    Mp4Writer& writer_;
    CodecContextPtr codec_;
    AVStream* stream_ = nullptr;
    FramePtr frame_;
    PacketPtr packet_;
    std::int64_t frameDuration_ = 1;
    int threads_ = 0;
    // Set by a warm-up until the stream's first frame has gone in.
    bool startsAfresh_ = false;
    // The warm-up's packets still to come out of the encoder.
    int warmUpPackets_ = 0;
    // The settings x264 states once, before its first picture, when a warm-up took it.
    std::vector<std::uint8_t> settingsNote_;
};

// swscale's default matrix is BT.601, which shifts every colour of a BT.709 stream;
// this sets BT.709 with limited-range YUV and full-range RGB, for a scaler from RGB to
// YUV or, with `fromYUV`, the other way.
void useBT709(SwsContext* scaler, bool fromYUV = false);

} // namespace tavrilune
