#pragma once

#include "media/ffmpeg/AacTrackWriter.h"
#include "media/ffmpeg/AudioMixReader.h"

// Moves the sound tracks of an input, mixed, into one AAC track of an output while the
// caller's demux loop reads the input. Failures throw MediaError.
namespace tavrilune::AudioMixTransfer {

// A packet of one of the tracks `mix` reads: decoded, and what is mixed so far encoded.
void addPacket(const AVFormatContext& input, const AVPacket& packet, AudioMixReader& mix, AacTrackWriter& sound);
// The input has ended: the rest of the mix is encoded and the track drained.
void finish(AudioMixReader& mix, AacTrackWriter& sound);

} // namespace tavrilune::AudioMixTransfer
