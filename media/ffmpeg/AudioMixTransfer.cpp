#include "media/ffmpeg/AudioMixTransfer.h"

extern "C" {
#include <libavutil/mathematics.h>
}

namespace tavrilune::AudioMixTransfer {

namespace {

// A quiet track is taken as silent this far behind the newest packet read, so the
// others buffer at most this much sound (in sample frames).
constexpr std::int64_t kSilenceHorizon = 10 * AudioMixReader::kSampleRate;

} // namespace

void addPacket(const AVFormatContext& input, const AVPacket& packet, AudioMixReader& mix, AacTrackWriter& sound) {
    const AVStream* stream = input.streams[packet.stream_index];
    if (packet.pts != AV_NOPTS_VALUE) {
        const std::int64_t position =
            av_rescale_q(packet.pts, stream->time_base, AVRational{1, AudioMixReader::kSampleRate});
        mix.assumeSilenceBefore(position - kSilenceHorizon);
    }
    mix.decode(packet);
    sound.appendContiguous(mix.takeMixed());
}

void finish(AudioMixReader& mix, AacTrackWriter& sound) {
    mix.finish();
    sound.appendContiguous(mix.takeMixed());
    sound.finish();
}

} // namespace tavrilune::AudioMixTransfer
