#include "media/ffmpeg/H264TrackWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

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
    // A frame forced to be a key frame starts the stream afresh (after a warm-up).
    av_dict_set(&options, "forced-idr", "1", 0);
    const int opened = avcodec_open2(context.get(), codec, &options);
    av_dict_free(&options);
    checkMedia(opened, "avcodec_open2");
    return context;
}

// The bytes of the SEI units at the head of an Annex B packet: where x264 puts its note of
// its settings, in front of its first picture. Start codes never occur inside a unit.
std::size_t leadingSEIBytes(const AVPacket& packet) {
    constexpr int kSEI = 6;
    const std::uint8_t* data = packet.data;
    for (int at = 0; at + 3 < packet.size; ++at) {
        if (data[at] != 0 || data[at + 1] != 0 || data[at + 2] != 1) {
            continue;
        }
        if ((data[at + 3] & 0x1F) != kSEI) {
            // The unit's start code may have a fourth byte in front.
            return static_cast<std::size_t>(at > 0 && data[at - 1] == 0 ? at - 1 : at);
        }
        at += 3;
    }
    return 0;
}

// Lines of grey text on white, scrolled `scrolled` rows: a screen's picture, so that the
// rate control a recording takes over from the warm-up is one for a screen.
void paintScrolledText(AVFrame& frame, int scrolled) {
    constexpr int kLineHeight = 24;
    constexpr int kWordPitch = 60;
    for (int row = 0; row < frame.height; ++row) {
        std::uint8_t* luma = frame.data[0] + static_cast<std::ptrdiff_t>(row) * frame.linesize[0];
        const int pageRow = row + scrolled;
        const bool inLine = pageRow % kLineHeight >= 6 && pageRow % kLineHeight < 18;
        std::uint32_t seed = 7 + static_cast<std::uint32_t>(pageRow / kLineHeight) * 131;
        for (int x = 0; x < frame.width; ++x) {
            if (x % kWordPitch == 0) {
                seed = seed * 1664525u + 1013904223u;
            }
            const bool ink =
                inLine && x % kWordPitch < 20 + static_cast<int>(seed >> 26) && ((x * 7 + pageRow * 3) & 3) != 0;
            luma[x] = ink ? 40 : 235;
        }
    }
    for (int plane = 1; plane < 3; ++plane) {
        for (int row = 0; row < frame.height / 2; ++row) {
            std::memset(frame.data[plane] + static_cast<std::ptrdiff_t>(row) * frame.linesize[plane], 128,
                        static_cast<std::size_t>(frame.width / 2));
        }
    }
}

} // namespace

H264TrackWriter::H264TrackWriter(Mp4Writer& writer, const Settings& settings)
    : writer_(writer),
      codec_(openEncoder(settings, (writer.context().oformat->flags & AVFMT_GLOBALHEADER) != 0)),
      packet_(av_packet_alloc()),
      threads_(settings.threads) {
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

void H264TrackWriter::warmUp() {
    FramePtr frame = makeFrame(codec_->width, codec_->height);
    // Enough frames for x264 to make every picture buffer it keeps and to have written
    // pictures as large as a screen's, each of them moving, so that no code path is left cold.
    const int frames = std::max(threads_, 1) + 5;
    for (int index = 0; index < frames; ++index) {
        checkMedia(av_frame_make_writable(frame.get()), "av_frame_make_writable");
        paintScrolledText(*frame, index * 4);
        // Before the stream's own frames, which start at zero.
        frame->pts = (index - frames) * frameDuration_;
        ++warmUpPackets_;
        send(frame.get());
    }
    startsAfresh_ = true;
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
    if (!std::exchange(startsAfresh_, false)) {
        send(&frame);
        return;
    }
    // The same pixels marked as a key frame: nothing after it refers to the warm-up.
    FramePtr key(av_frame_clone(&frame));
    if (!key) {
        throw MediaError("av_frame_clone", AVERROR(ENOMEM));
    }
    key->pict_type = AV_PICTURE_TYPE_I;
    send(key.get());
}

void H264TrackWriter::finish() { send(nullptr); }

void H264TrackWriter::send(const AVFrame* frame) {
    // Without a duration the last frame would last nothing in the file.
    encodeInto(writer_, *codec_, frame, *packet_, stream_->index, frameDuration_, Stage::encode,
               [this](AVPacket& packet) { return keepPacket(packet); });
}

bool H264TrackWriter::keepPacket(AVPacket& packet) {
    // x264 gives one packet a frame, in order.
    if (warmUpPackets_ > 0) {
        --warmUpPackets_;
        if (settingsNote_.empty()) {
            settingsNote_.assign(packet.data, packet.data + leadingSEIBytes(packet));
        }
        return false;
    }
    if (settingsNote_.empty()) {
        return true;
    }
    const auto noteSize = static_cast<int>(settingsNote_.size());
    const int size = packet.size;
    checkMedia(av_packet_make_writable(&packet), "av_packet_make_writable");
    checkMedia(av_grow_packet(&packet, noteSize), "av_grow_packet");
    std::memmove(packet.data + noteSize, packet.data, static_cast<std::size_t>(size));
    std::memcpy(packet.data, settingsNote_.data(), settingsNote_.size());
    settingsNote_.clear();
    return true;
}

void useBT709(SwsContext* scaler, bool fromYUV) {
    const int* coefficients = sws_getCoefficients(SWS_CS_ITU709);
    const int fullRange = 1;
    const int limitedRange = 0;
    sws_setColorspaceDetails(scaler, coefficients, fromYUV ? limitedRange : fullRange, coefficients,
                             fromYUV ? fullRange : limitedRange, 0, 1 << 16, 1 << 16);
}

} // namespace tavrilune
