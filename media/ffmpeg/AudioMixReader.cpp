#include "media/ffmpeg/AudioMixReader.h"

#include <algorithm>
#include <limits>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
}

#include "media/ffmpeg/MediaError.h"

namespace tavrilune {

struct AudioMixReader::Track {
    int streamIndex = 0;
    CodecContextPtr decoder;
    ResamplerPtr resampler;
    FramePtr frame;
    AudioSampleClock clock;
    // Interleaved stereo samples from the mix position on.
    std::vector<std::int16_t> samples;
    std::vector<std::int16_t> converted;
};

namespace {

// swresample mixes mono into stereo at −3 dB by default; the mix keeps unity gain.
void setUnityMatrix(SwrContext* resampler, int inputChannels) {
    if (inputChannels != 1) {
        return;
    }
    const double matrix[] = {1.0, 1.0};
    checkMedia(swr_set_matrix(resampler, matrix, 1), "swr_set_matrix");
}

} // namespace

AudioMixReader::AudioMixReader(AVFormatContext& input) : input_(input) {
    for (unsigned int index = 0; index < input.nb_streams; ++index) {
        const AVStream* stream = input.streams[index];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) {
            continue;
        }
        auto track = std::make_unique<Track>();
        track->streamIndex = static_cast<int>(index);
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        if (codec == nullptr) {
            throw MediaError("avcodec_find_decoder", AVERROR_DECODER_NOT_FOUND);
        }
        track->decoder.reset(avcodec_alloc_context3(codec));
        track->frame.reset(av_frame_alloc());
        if (!track->decoder || !track->frame) {
            throw MediaError("avcodec_alloc_context3", AVERROR(ENOMEM));
        }
        checkMedia(avcodec_parameters_to_context(track->decoder.get(), stream->codecpar),
                   "avcodec_parameters_to_context");
        track->decoder->pkt_timebase = stream->time_base;
        checkMedia(avcodec_open2(track->decoder.get(), codec, nullptr), "avcodec_open2");

        SwrContext* resampler = nullptr;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        checkMedia(swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, kSampleRate, &track->decoder->ch_layout,
                                       track->decoder->sample_fmt, track->decoder->sample_rate, 0, nullptr),
                   "swr_alloc_set_opts2");
        track->resampler.reset(resampler);
        setUnityMatrix(resampler, track->decoder->ch_layout.nb_channels);
        checkMedia(swr_init(resampler), "swr_init");
        tracks_.push_back(std::move(track));
    }
}

AudioMixReader::~AudioMixReader() = default;

bool AudioMixReader::reads(int streamIndex) const {
    return std::any_of(tracks_.begin(), tracks_.end(),
                       [&](const auto& track) { return track->streamIndex == streamIndex; });
}

void AudioMixReader::decode(const AVPacket& packet) {
    for (auto& track : tracks_) {
        if (track->streamIndex != packet.stream_index) {
            continue;
        }
        const int result = avcodec_send_packet(track->decoder.get(), &packet);
        // A damaged packet costs its own samples, not the recording's sound.
        if (result != AVERROR_INVALIDDATA) {
            checkMedia(result, "avcodec_send_packet");
        }
        receiveFrames(*track);
    }
}

void AudioMixReader::finish() {
    for (auto& track : tracks_) {
        checkMedia(avcodec_send_packet(track->decoder.get(), nullptr), "avcodec_send_packet");
        receiveFrames(*track);
    }
    finished_ = true;
}

void AudioMixReader::receiveFrames(Track& track) {
    const AVStream* stream = input_.streams[track.streamIndex];
    for (;;) {
        const int result = avcodec_receive_frame(track.decoder.get(), track.frame.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
            return;
        }
        if (result == AVERROR_INVALIDDATA) {
            continue;
        }
        checkMedia(result, "avcodec_receive_frame");
        const AVFrame& frame = *track.frame;
        const int capacity = swr_get_out_samples(track.resampler.get(), frame.nb_samples);
        track.converted.resize(static_cast<std::size_t>(std::max(capacity, 0) * kChannels));
        auto* output = reinterpret_cast<std::uint8_t*>(track.converted.data());
        const int count =
            checkMedia(swr_convert(track.resampler.get(), &output, capacity,
                                   const_cast<const std::uint8_t**>(frame.extended_data), frame.nb_samples),
                       "swr_convert");
        std::int64_t position = track.clock.end();
        if (frame.best_effort_timestamp != AV_NOPTS_VALUE) {
            position = av_rescale_q(frame.best_effort_timestamp, stream->time_base, AVRational{1, kSampleRate});
        }
        place(track, track.converted.data(), count, position);
        av_frame_unref(track.frame.get());
    }
}

void AudioMixReader::place(Track& track, const std::int16_t* samples, std::int64_t count, std::int64_t position) {
    const AudioSampleClock::Placement placement = track.clock.place(position, count);
    track.samples.insert(track.samples.end(), static_cast<std::size_t>(placement.silence * kChannels), 0);
    track.samples.insert(track.samples.end(), samples + placement.skip * kChannels, samples + count * kChannels);
}

void AudioMixReader::assumeSilenceBefore(std::int64_t position) {
    for (auto& track : tracks_) {
        if (track->clock.end() < position) {
            const std::int64_t gap = position - track->clock.end();
            const std::vector<std::int16_t> silence(static_cast<std::size_t>(gap * kChannels), 0);
            place(*track, silence.data(), gap, track->clock.end());
        }
    }
}

std::vector<std::int16_t> AudioMixReader::takeMixed() {
    std::size_t available = finished_ ? 0 : std::numeric_limits<std::size_t>::max();
    for (const auto& track : tracks_) {
        available = finished_ ? std::max(available, track->samples.size()) : std::min(available, track->samples.size());
    }
    if (tracks_.empty()) {
        available = 0;
    }
    std::vector<std::int32_t> sum(available, 0);
    for (auto& track : tracks_) {
        const std::size_t used = std::min(available, track->samples.size());
        for (std::size_t i = 0; i < used; ++i) {
            sum[i] += track->samples[i];
        }
        track->samples.erase(track->samples.begin(), track->samples.begin() + static_cast<std::ptrdiff_t>(used));
    }
    std::vector<std::int16_t> mixed(available);
    for (std::size_t i = 0; i < available; ++i) {
        mixed[i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(sum[i], INT16_MIN, INT16_MAX));
    }
    return mixed;
}

} // namespace tavrilune
