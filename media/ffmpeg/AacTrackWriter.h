#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "media/ffmpeg/AudioSampleClock.h"
#include "media/ffmpeg/FFmpegPointers.h"
#include "media/ffmpeg/Mp4Writer.h"

namespace tavrilune {

// One AAC sound track of an MP4 being written: interleaved 16-bit PCM at 48 kHz goes in,
// whole 1024-sample frames are encoded and handed to the writer. The track starts at
// time zero; silence fills what comes before its first sound. Created before the
// writer's header is written. Failures throw MediaError.
class AacTrackWriter {
public:
    static constexpr int kSampleRate = 48000;

    AacTrackWriter(Mp4Writer& writer, int channels, std::int64_t bitRate);

    int channels() const { return channels_; }
    // Sample frames placed so far, silence included.
    std::int64_t end() const { return clock_.end(); }

    // Adds the samples stamped at `position` (sample frames since time zero), placed by
    // the track's AudioSampleClock.
    void append(std::span<const std::int16_t> samples, std::int64_t position);
    // Adds samples right after what the track holds.
    void appendContiguous(std::span<const std::int16_t> samples);
    // Encodes what is left and drains the encoder.
    void finish();

private:
    void encodePending(bool flush);
    void send(const AVFrame* frame);

    Mp4Writer& writer_;
    int channels_;
    CodecContextPtr codec_;
    AVStream* stream_ = nullptr;
    FramePtr frame_;
    PacketPtr packet_;
    AudioSampleClock clock_;
    std::vector<std::int16_t> pending_; // interleaved samples not yet encoded
    std::int64_t encodedEnd_ = 0;       // sample frames handed to the encoder
};

} // namespace tavrilune
