#include "media/ffmpeg/AacTrackWriter.h"

#include <algorithm>

extern "C" {
#include <libavutil/channel_layout.h>
}

#include "media/ffmpeg/MediaError.h"

namespace tavrilune {

AacTrackWriter::AacTrackWriter(Mp4Writer& writer, int channels, std::int64_t bitRate)
    : writer_(writer), channels_(channels), frame_(av_frame_alloc()), packet_(av_packet_alloc()) {
    const AVCodec* codec = avcodec_find_encoder_by_name("aac");
    if (codec == nullptr) {
        throw MediaError("avcodec_find_encoder_by_name", AVERROR_ENCODER_NOT_FOUND);
    }
    codec_.reset(avcodec_alloc_context3(codec));
    if (!codec_ || !frame_ || !packet_) {
        throw MediaError("avcodec_alloc_context3", AVERROR(ENOMEM));
    }
    codec_->sample_fmt = AV_SAMPLE_FMT_FLTP;
    codec_->sample_rate = kSampleRate;
    av_channel_layout_default(&codec_->ch_layout, channels);
    codec_->bit_rate = bitRate;
    codec_->time_base = AVRational{1, kSampleRate};
    if (writer.context().oformat->flags & AVFMT_GLOBALHEADER) {
        codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    checkMedia(avcodec_open2(codec_.get(), codec, nullptr), "avcodec_open2");

    stream_ = &writer.addStream();
    stream_->time_base = codec_->time_base;
    checkMedia(avcodec_parameters_from_context(stream_->codecpar, codec_.get()), "avcodec_parameters_from_context");
}

void AacTrackWriter::append(std::span<const std::int16_t> samples, std::int64_t position) {
    const auto count = static_cast<std::int64_t>(samples.size()) / channels_;
    const AudioSampleClock::Placement placement = clock_.place(position, count);
    pending_.insert(pending_.end(), static_cast<std::size_t>(placement.silence * channels_), 0);
    pending_.insert(pending_.end(), samples.begin() + placement.skip * channels_, samples.begin() + count * channels_);
    encodePending(false);
}

void AacTrackWriter::appendContiguous(std::span<const std::int16_t> samples) { append(samples, clock_.end()); }

void AacTrackWriter::finish() {
    encodePending(true);
    send(nullptr);
}

void AacTrackWriter::encodePending(bool flush) {
    const int frameSize = codec_->frame_size > 0 ? codec_->frame_size : AudioSampleClock::kFrameSamples;
    std::size_t offset = 0;
    for (;;) {
        const auto available = static_cast<int>((pending_.size() - offset) / static_cast<std::size_t>(channels_));
        if (available == 0 || (available < frameSize && !flush)) {
            break;
        }
        const int count = std::min(available, frameSize);
        av_frame_unref(frame_.get());
        frame_->format = codec_->sample_fmt;
        frame_->sample_rate = kSampleRate;
        frame_->nb_samples = count;
        checkMedia(av_channel_layout_copy(&frame_->ch_layout, &codec_->ch_layout), "av_channel_layout_copy");
        checkMedia(av_frame_get_buffer(frame_.get(), 0), "av_frame_get_buffer");
        for (int channel = 0; channel < channels_; ++channel) {
            auto* plane = reinterpret_cast<float*>(frame_->extended_data[channel]);
            for (int i = 0; i < count; ++i) {
                plane[i] =
                    static_cast<float>(pending_[offset + static_cast<std::size_t>(i * channels_ + channel)]) / 32768.0f;
            }
        }
        frame_->pts = encodedEnd_;
        encodedEnd_ += count;
        offset += static_cast<std::size_t>(count * channels_);
        send(frame_.get());
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(offset));
}

void AacTrackWriter::send(const AVFrame* frame) {
    encodeInto(writer_, *codec_, frame, *packet_, stream_->index, 0, ScreenRecordStageTimes::Stage::audio);
}

} // namespace tavrilune
