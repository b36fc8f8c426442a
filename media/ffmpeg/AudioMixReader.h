#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "media/ffmpeg/AudioSampleClock.h"
#include "media/ffmpeg/FFmpegPointers.h"

namespace tavrilune {

// Decodes every sound track of an opened input and mixes them into one 48 kHz
// interleaved stereo 16-bit track at unity gain: mono plays in both channels at full
// level, each track sits at its own time (silence before a later start) and sums
// saturate. The caller runs the demux loop and hands over the packets of these tracks.
// Failures throw MediaError.
class AudioMixReader {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;

    explicit AudioMixReader(AVFormatContext& input);
    ~AudioMixReader();
    AudioMixReader(const AudioMixReader&) = delete;
    AudioMixReader& operator=(const AudioMixReader&) = delete;

    int trackCount() const { return static_cast<int>(tracks_.size()); }
    bool reads(int streamIndex) const;

    // Decodes a packet of one of the sound tracks.
    void decode(const AVPacket& packet);
    // A track that has had nothing up to `position` (sample frames) is silent there; this
    // bounds what the other tracks buffer while it is quiet.
    void assumeSilenceBefore(std::int64_t position);
    // The input has ended: drains the decoders.
    void finish();
    // Mixed samples from where the last call stopped to where every track has arrived
    // (after finish, to the end of the longest track).
    std::vector<std::int16_t> takeMixed();

private:
    struct Track;

    void receiveFrames(Track& track);
    void place(Track& track, const std::int16_t* samples, std::int64_t count, std::int64_t position);

    AVFormatContext& input_;
    std::vector<std::unique_ptr<Track>> tracks_;
    bool finished_ = false;
};

} // namespace tavrilune
