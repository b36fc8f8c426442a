#include "media/ffmpeg/H264TrackWriter.h"

#include <algorithm>
#include <cmath>

#include "media/ffmpeg/MediaError.h"

namespace tavrilune {

H264TrackWriter::H264TrackWriter(Mp4Writer& writer, const Settings& settings)
    : writer_(writer), frame_(av_frame_alloc()), packet_(av_packet_alloc()) {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (codec == nullptr) {
        throw MediaError("avcodec_find_encoder_by_name", AVERROR_ENCODER_NOT_FOUND);
    }
    codec_.reset(avcodec_alloc_context3(codec));
    if (!codec_ || !frame_ || !packet_) {
        throw MediaError("avcodec_alloc_context3", AVERROR(ENOMEM));
    }
    const int keyInterval = std::max(settings.fps, 1);
    codec_->width = settings.width;
    codec_->height = settings.height;
    codec_->pix_fmt = AV_PIX_FMT_YUV420P;
    codec_->time_base = settings.timeBase;
    codec_->framerate = AVRational{keyInterval, 1};
    codec_->gop_size = keyInterval;
    codec_->max_b_frames = 0;
    codec_->bit_rate = std::max(settings.bitrate, kMinimumBitrate);
    codec_->thread_count = 0;
    codec_->color_primaries = AVCOL_PRI_BT709;
    codec_->color_trc = AVCOL_TRC_BT709;
    codec_->colorspace = AVCOL_SPC_BT709;
    codec_->color_range = AVCOL_RANGE_MPEG;
    if (writer.context().oformat->flags & AVFMT_GLOBALHEADER) {
        codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "preset", "superfast", 0);
    if (settings.realTime) {
        av_dict_set(&options, "tune", "zerolatency", 0);
    }
    av_dict_set(&options, "profile", "high", 0);
    const int opened = avcodec_open2(codec_.get(), codec, &options);
    av_dict_free(&options);
    checkMedia(opened, "avcodec_open2");

    stream_ = &writer.addStream();
    stream_->time_base = codec_->time_base;
    stream_->avg_frame_rate = codec_->framerate;
    checkMedia(avcodec_parameters_from_context(stream_->codecpar, codec_.get()), "avcodec_parameters_from_context");

    frame_->format = AV_PIX_FMT_YUV420P;
    frame_->width = settings.width;
    frame_->height = settings.height;
    frame_->color_primaries = codec_->color_primaries;
    frame_->color_trc = codec_->color_trc;
    frame_->colorspace = codec_->colorspace;
    frame_->color_range = codec_->color_range;
    checkMedia(av_frame_get_buffer(frame_.get(), 0), "av_frame_get_buffer");
    const double ticksPerSecond = av_q2d(av_inv_q(settings.timeBase));
    frameDuration_ = std::max<std::int64_t>(1, std::llround(ticksPerSecond / keyInterval));
}

int H264TrackWriter::evenSide(std::int64_t side) {
    if (side < 2) {
        return 2;
    }
    // Beyond any size H.264 can carry; the encoder refuses it when it opens.
    const std::int64_t even = std::min<std::int64_t>(side, 1 << 16) & ~std::int64_t{1};
    return static_cast<int>(even);
}

AVFrame& H264TrackWriter::nextFrame() {
    checkMedia(av_frame_make_writable(frame_.get()), "av_frame_make_writable");
    return *frame_;
}

void H264TrackWriter::encode(const AVFrame& frame) {
    // Without a duration the last frame would last nothing in the file.
    encodeInto(writer_, *codec_, &frame, *packet_, stream_->index, frameDuration_);
}

void H264TrackWriter::finish() { encodeInto(writer_, *codec_, nullptr, *packet_, stream_->index, frameDuration_); }

void useBT709(SwsContext* scaler, bool fromYUV) {
    const int* coefficients = sws_getCoefficients(SWS_CS_ITU709);
    const int fullRange = 1;
    const int limitedRange = 0;
    sws_setColorspaceDetails(scaler, coefficients, fromYUV ? limitedRange : fullRange, coefficients,
                             fromYUV ? fullRange : limitedRange, 0, 1 << 16, 1 << 16);
}

} // namespace tavrilune
