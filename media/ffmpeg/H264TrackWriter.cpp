#include "media/ffmpeg/H264TrackWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "media/ffmpeg/MediaError.h"

namespace tavrilune {

using Stage = ScreenRecordStageTimes::Stage;

namespace {

CodecContextPtr openEncoder(const H264TrackWriter::Settings& settings, bool globalHeader) {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (codec == nullptr) {
        throw MediaError("avcodec_find_encoder_by_name", AVERROR_ENCODER_NOT_FOUND);
    }
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context) {
        throw MediaError("avcodec_alloc_context3", AVERROR(ENOMEM));
    }
    const int keyInterval = std::max(settings.fps, 1);
    context->width = settings.width;
    context->height = settings.height;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->time_base = settings.timeBase;
    context->framerate = AVRational{keyInterval, 1};
    context->gop_size = keyInterval;
    context->max_b_frames = 0;
    context->bit_rate = std::max(settings.bitrate, H264TrackWriter::kMinimumBitrate);
    // Frame threads: each thread takes a whole frame, which costs far less than slicing
    // every frame across threads and keeps the slow parts of x264 off the caller.
    context->thread_count = std::max(settings.threads, 0);
    context->thread_type = FF_THREAD_FRAME;
    context->color_primaries = AVCOL_PRI_BT709;
    context->color_trc = AVCOL_TRC_BT709;
    context->colorspace = AVCOL_SPC_BT709;
    context->color_range = AVCOL_RANGE_MPEG;
    if (globalHeader) {
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "preset", "superfast", 0);
    av_dict_set(&options, "profile", "high", 0);
    // CAVLC rather than CABAC: at a screen recording's bitrates CABAC's bit-by-bit coding
    // is most of x264's time and of the decoder's when the zoom renders the recording
    // again. Without it a 4K recording at 30 frames a second keeps up on two cores and the
    // zoom renders twice as fast, for some 1.5 dB less at the same bitrate.
    av_dict_set(&options, "coder", "cavlc", 0);
    const int opened = avcodec_open2(context.get(), codec, &options);
    av_dict_free(&options);
    checkMedia(opened, "avcodec_open2");
    return context;
}

} // namespace

H264TrackWriter::H264TrackWriter(Mp4Writer& writer, const Settings& settings)
    : writer_(writer),
      codec_(openEncoder(settings, (writer.context().oformat->flags & AVFMT_GLOBALHEADER) != 0)),
      packet_(av_packet_alloc()) {
    if (!packet_) {
        throw MediaError("av_packet_alloc", AVERROR(ENOMEM));
    }
    const int keyInterval = std::max(settings.fps, 1);
    stream_ = &writer.addStream();
    stream_->time_base = codec_->time_base;
    stream_->avg_frame_rate = codec_->framerate;
    checkMedia(avcodec_parameters_from_context(stream_->codecpar, codec_.get()), "avcodec_parameters_from_context");

    const double ticksPerSecond = av_q2d(av_inv_q(settings.timeBase));
    frameDuration_ = std::max<std::int64_t>(1, std::llround(ticksPerSecond / keyInterval));
}

void H264TrackWriter::warmUp(const Settings& settings) {
    CodecContextPtr context = openEncoder(settings, false);
    FramePtr frame = makeFrame(settings.width, settings.height);
    PacketPtr packet(av_packet_alloc());
    if (!packet) {
        throw MediaError("av_packet_alloc", AVERROR(ENOMEM));
    }
    const auto drain = [&] {
        while (avcodec_receive_packet(context.get(), packet.get()) == 0) {
            av_packet_unref(packet.get());
        }
    };
    // Enough frames for x264 to make every picture buffer it keeps, each of them moving,
    // so that no code path is left cold.
    const int frames = std::max(settings.threads, 1) + 4;
    for (int index = 0; index < frames; ++index) {
        checkMedia(av_frame_make_writable(frame.get()), "av_frame_make_writable");
        for (int plane = 0; plane < 3; ++plane) {
            const int rows = plane == 0 ? settings.height : settings.height / 2;
            for (int row = 0; row < rows; ++row) {
                std::memset(frame->data[plane] + static_cast<std::ptrdiff_t>(row) * frame->linesize[plane],
                            (row + index * 8) & 0xFF, static_cast<std::size_t>(frame->linesize[plane]));
            }
        }
        frame->pts = index;
        checkMedia(avcodec_send_frame(context.get(), frame.get()), "avcodec_send_frame");
        drain();
    }
    checkMedia(avcodec_send_frame(context.get(), nullptr), "avcodec_send_frame");
    drain();
}

FramePtr H264TrackWriter::makeFrame(int width, int height) {
    FramePtr frame(av_frame_alloc());
    if (!frame) {
        throw MediaError("av_frame_alloc", AVERROR(ENOMEM));
    }
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    frame->color_primaries = AVCOL_PRI_BT709;
    frame->color_trc = AVCOL_TRC_BT709;
    frame->colorspace = AVCOL_SPC_BT709;
    frame->color_range = AVCOL_RANGE_MPEG;
    checkMedia(av_frame_get_buffer(frame.get(), 0), "av_frame_get_buffer");
    return frame;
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
    if (!frame_) {
        frame_ = makeFrame(codec_->width, codec_->height);
    }
    checkMedia(av_frame_make_writable(frame_.get()), "av_frame_make_writable");
    return *frame_;
}

void H264TrackWriter::encode(const AVFrame& frame) {
    // Without a duration the last frame would last nothing in the file.
    encodeInto(writer_, *codec_, &frame, *packet_, stream_->index, frameDuration_, Stage::encode);
}

void H264TrackWriter::finish() {
    encodeInto(writer_, *codec_, nullptr, *packet_, stream_->index, frameDuration_, Stage::encode);
}

void useBT709(SwsContext* scaler, bool fromYUV) {
    const int* coefficients = sws_getCoefficients(SWS_CS_ITU709);
    const int fullRange = 1;
    const int limitedRange = 0;
    sws_setColorspaceDetails(scaler, coefficients, fromYUV ? limitedRange : fullRange, coefficients,
                             fromYUV ? fullRange : limitedRange, 0, 1 << 16, 1 << 16);
}

} // namespace tavrilune
