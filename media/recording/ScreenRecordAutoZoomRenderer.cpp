#include "media/recording/ScreenRecordAutoZoomRenderer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

extern "C" {
#include <libavutil/pixdesc.h>
}

#include "core/support/CancellationError.h"
#include "core/support/FileErrorText.h"
#include "core/support/ParallelPieces.h"
#include "media/ffmpeg/AacTrackWriter.h"
#include "media/ffmpeg/AudioMixReader.h"
#include "media/ffmpeg/AudioMixTransfer.h"
#include "media/ffmpeg/FFmpegPointers.h"
#include "media/ffmpeg/H264TrackWriter.h"
#include "media/ffmpeg/MediaError.h"
#include "media/ffmpeg/Mp4Writer.h"
#include "media/recording/ScreenRecordAudioMixdown.h"
#include "media/recording/ScreenRecordOverlayLayer.h"
#include "media/recording/ScreenRecordZoomScaler.h"

namespace tavrilune::ScreenRecordAutoZoomRenderer {

namespace fs = std::filesystem;

namespace {

// A duration this short or unknown still gives progress fractions.
constexpr double kShortestDuration = 0.001;

void removeIfPresent(FileSystem& files, const fs::path& path) {
    try {
        if (files.status(path)) {
            files.remove(path);
        }
    } catch (const FileSystemError&) {
        // Nothing more can be done about a file that stays.
    }
}

// The part of the frame the camera sees, in pixels with y down.
ScreenRecordZoomScaler::Window windowOf(const ScreenRecordCameraKeyframe& camera, int width, int height) {
    const Rect visible = camera.visibleRect();
    return {visible.origin.x * width, visible.origin.y * height, visible.size.width * width,
            visible.size.height * height};
}

// Moves a pulse from the whole selection into the camera's view, in selection points.
ScreenRecordOverlayDrawing::PulsePosition reprojection(const ScreenRecordCameraKeyframe& camera, double selectionWidth,
                                                       double selectionHeight) {
    const Rect visible = camera.visibleRect();
    return [=](Point point) {
        return Point{
            selectionWidth * ((point.x / std::max(selectionWidth, 1.0) - visible.origin.x) / visible.size.width),
            selectionHeight * ((point.y / std::max(selectionHeight, 1.0) - visible.origin.y) / visible.size.height)};
    };
}

// One rendering, from the opened input to the finished output.
class Rendering {
public:
    Rendering(const ScreenRecordCameraTrack& track, const ScreenRecordAutoZoomSource& source,
              const DrawOverlays& drawOverlays, const Progress& onProgress, std::stop_token stop)
        : track_(track),
          source_(source),
          drawOverlays_(drawOverlays),
          onProgress_(onProgress),
          stop_(std::move(stop)),
          packet_(av_packet_alloc()),
          decoded_(av_frame_alloc()) {
        if (!packet_ || !decoded_) {
            throw RenderError::readerFailed(MediaError("av_frame_alloc", AVERROR(ENOMEM)).reason());
        }
    }

    void openInput(const fs::path& path);
    void makeWriter(const fs::path& path, FileSystem& files);
    void run();
    void finish();

private:
    void checkStop() const;
    void decode(const AVPacket* packet);
    void renderFrame(const AVFrame& decoded);
    const AVFrame& planar(const AVFrame& decoded);
    void paintOverlays(AVFrame& frame, const ScreenRecordCameraKeyframe& camera, double time);

    const ScreenRecordCameraTrack& track_;
    const ScreenRecordAutoZoomSource& source_;
    const DrawOverlays& drawOverlays_;
    const Progress& onProgress_;
    std::stop_token stop_;

    InputContextPtr input_;
    int videoStream_ = -1;
    CodecContextPtr decoder_;
    double duration_ = 0;
    std::optional<AudioMixReader> mix_;
    PacketPtr packet_;
    FramePtr decoded_;

    VideoSettings settings_;
    std::optional<Mp4Writer> writer_;
    // Declared after the writer, which they write to, so they go first.
    std::optional<H264TrackWriter> video_;
    std::optional<AacTrackWriter> sound_;
    std::int64_t lastPts_ = 0;
    bool wroteFrame_ = false;

    ScreenRecordZoomScaler zoom_;
    // Decoded frames in a format the zoom cannot read, converted first.
    ScalerPtr toPlanar_;
    FramePtr planarFrame_;
    std::optional<ScreenRecordOverlayLayer> layer_;
};

void Rendering::openInput(const fs::path& path) {
    AVFormatContext* context = nullptr;
    if (const int result = avformat_open_input(&context, path.c_str(), nullptr, nullptr); result < 0) {
        throw RenderError::readerFailed(MediaError("avformat_open_input", result).reason());
    }
    input_.reset(context);
    if (const int result = avformat_find_stream_info(context, nullptr); result < 0) {
        throw RenderError::readerFailed(MediaError("avformat_find_stream_info", result).reason());
    }
    for (unsigned int index = 0; index < context->nb_streams; ++index) {
        const AVStream* stream = context->streams[index];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            videoStream_ = static_cast<int>(index);
            break;
        }
    }
    if (videoStream_ < 0) {
        throw RenderError::noVideoTrack();
    }
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0) {
        duration_ = double(context->duration) / AV_TIME_BASE;
    }

    const AVStream* stream = context->streams[videoStream_];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    decoder_.reset(codec != nullptr ? avcodec_alloc_context3(codec) : nullptr);
    if (!decoder_ || avcodec_parameters_to_context(decoder_.get(), stream->codecpar) < 0) {
        throw RenderError::readerFailed("无法读取视频轨道。");
    }
    decoder_->pkt_timebase = stream->time_base;
    decoder_->thread_count = 0;
    decoder_->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (avcodec_open2(decoder_.get(), codec, nullptr) < 0) {
        throw RenderError::readerFailed("无法读取视频轨道。");
    }

    for (unsigned int index = 0; index < context->nb_streams; ++index) {
        if (context->streams[index]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) {
            continue;
        }
        try {
            mix_.emplace(*context);
        } catch (const MediaError&) {
            throw RenderError::readerFailed("无法读取音频轨道。");
        }
        break;
    }
}

void Rendering::makeWriter(const fs::path& path, FileSystem& files) {
    settings_ = videoSettings(source_);
    std::unique_ptr<WritableFile> file;
    try {
        if (files.status(path)) {
            files.remove(path);
        }
        file = files.createExclusive(path, 0600);
    } catch (const FileSystemError& error) {
        throw RenderError::writerFailed(fileErrorText(error.errorNumber()));
    }
    const AVRational timeBase = input_->streams[videoStream_]->time_base;
    try {
        writer_.emplace(std::move(file));
        // One x264 thread a processor: x264's own choice, half as many again, only adds
        // threads that take turns with the decoder's on the same cores.
        video_.emplace(*writer_,
                       H264TrackWriter::Settings{settings_.width, settings_.height, settings_.framesPerSecond,
                                                 settings_.bitrate, timeBase, ParallelPieces::allowedProcessors()});
    } catch (const MediaError&) {
        throw RenderError::writerFailed("无法创建视频写入器。");
    }
    if (mix_) {
        try {
            sound_.emplace(*writer_, AudioMixReader::kChannels, ScreenRecordAudioMixdown::kMixedAACBitRate);
        } catch (const MediaError&) {
            throw RenderError::writerFailed("无法创建音频写入器。");
        }
    }
    try {
        writer_->writeHeader();
    } catch (const MediaError& error) {
        throw RenderError::writerFailed(error.reasonOr("开始写入失败。"));
    }
}

void Rendering::checkStop() const {
    if (stop_.stop_requested()) {
        throw CancellationError();
    }
}

void Rendering::run() {
    for (;;) {
        checkStop();
        const int result = av_read_frame(input_.get(), packet_.get());
        if (result == AVERROR_EOF) {
            break;
        }
        if (result < 0) {
            throw RenderError::readerFailed(MediaError("av_read_frame", result).reason());
        }
        if (packet_->stream_index == videoStream_) {
            decode(packet_.get());
        } else if (mix_ && mix_->reads(packet_->stream_index)) {
            try {
                AudioMixTransfer::addPacket(*input_, *packet_, *mix_, *sound_);
            } catch (const MediaError& error) {
                throw RenderError::writerFailed(error.reasonOr("未知错误"));
            }
        }
        av_packet_unref(packet_.get());
    }
    decode(nullptr);
    checkStop();
}

// Sends a packet (null at the end) to the decoder and renders every frame it gives back.
void Rendering::decode(const AVPacket* packet) {
    for (;;) {
        const int sent = avcodec_send_packet(decoder_.get(), packet);
        if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_EOF) {
            throw RenderError::readerFailed(MediaError("avcodec_send_packet", sent).reason());
        }
        for (;;) {
            const int received = avcodec_receive_frame(decoder_.get(), decoded_.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
                break;
            }
            if (received < 0) {
                throw RenderError::readerFailed(MediaError("avcodec_receive_frame", received).reason());
            }
            renderFrame(*decoded_);
            av_frame_unref(decoded_.get());
        }
        // A decoder that was full takes the packet once its frames are out.
        if (sent != AVERROR(EAGAIN)) {
            return;
        }
    }
}

void Rendering::renderFrame(const AVFrame& decoded) {
    checkStop();
    const AVRational timeBase = input_->streams[videoStream_]->time_base;
    std::int64_t pts = decoded.best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) {
        pts = wroteFrame_ ? lastPts_ + 1 : 0;
    }
    // The encoder needs rising times; a frame stamped at or before the last moves on a tick.
    if (wroteFrame_ && pts <= lastPts_) {
        pts = lastPts_ + 1;
    }
    const double time = double(pts) * av_q2d(timeBase);
    const ScreenRecordCameraKeyframe camera = track_.sample(time);

    const AVFrame& source = planar(decoded);
    try {
        AVFrame& frame = video_->nextFrame();
        zoom_.scale(source, windowOf(camera, source.width, source.height), frame);
        paintOverlays(frame, camera, time);
        frame.pts = pts;
        video_->encode(frame);
    } catch (const MediaError& error) {
        throw RenderError::writerFailed(error.reasonOr("追加视频帧失败。"));
    } catch (const ScreenRecordZoomScaler::ScaleError& error) {
        throw RenderError::writerFailed(error.what());
    }
    lastPts_ = pts;
    wroteFrame_ = true;
    if (onProgress_) {
        onProgress_(std::clamp(time / std::max(duration_, kShortestDuration), 0.0, 1.0));
    }
}

// The frame itself when the zoom reads its format, else a YUV 4:2:0 copy.
const AVFrame& Rendering::planar(const AVFrame& decoded) {
    if (ScreenRecordZoomScaler::accepts(decoded.format)) {
        return decoded;
    }
    const auto format = static_cast<AVPixelFormat>(decoded.format);
    toPlanar_.reset(sws_getCachedContext(toPlanar_.release(), decoded.width, decoded.height, format, decoded.width,
                                         decoded.height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!toPlanar_) {
        throw RenderError::readerFailed(MediaError("sws_getCachedContext", AVERROR(EINVAL)).reason());
    }
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    const bool rgb = descriptor != nullptr && (descriptor->flags & AV_PIX_FMT_FLAG_RGB);
    if (rgb) {
        useBT709(toPlanar_.get());
    }
    if (!planarFrame_ || planarFrame_->width != decoded.width || planarFrame_->height != decoded.height) {
        planarFrame_.reset(av_frame_alloc());
        if (!planarFrame_) {
            throw RenderError::readerFailed(MediaError("av_frame_alloc", AVERROR(ENOMEM)).reason());
        }
        planarFrame_->format = AV_PIX_FMT_YUV420P;
        planarFrame_->width = decoded.width;
        planarFrame_->height = decoded.height;
        if (const int result = av_frame_get_buffer(planarFrame_.get(), 0); result < 0) {
            throw RenderError::readerFailed(MediaError("av_frame_get_buffer", result).reason());
        }
    }
    planarFrame_->color_range = rgb ? AVCOL_RANGE_MPEG : decoded.color_range;
    sws_scale(toPlanar_.get(), decoded.data, decoded.linesize, 0, decoded.height, planarFrame_->data,
              planarFrame_->linesize);
    return *planarFrame_;
}

void Rendering::paintOverlays(AVFrame& frame, const ScreenRecordCameraKeyframe& camera, double time) {
    if (!drawOverlays_ || (source_.pulses.empty() && source_.keys.empty())) {
        return;
    }
    Overlays overlays;
    overlays.pulses = ScreenRecordClickPulseLogic::active(source_.pulses, time);
    overlays.chips = ScreenRecordKeyHUDLogic::visible(source_.keys, time);
    if (overlays.pulses.empty() && overlays.chips.empty()) {
        return;
    }
    if (overlays.chips.size() > ScreenRecordKeyChip::maxVisible) {
        overlays.chips.erase(overlays.chips.begin(), overlays.chips.end() - ScreenRecordKeyChip::maxVisible);
    }
    overlays.selectionWidth = source_.telemetry.selectionWidth;
    overlays.selectionHeight = source_.telemetry.selectionHeight;
    overlays.accent = source_.accent;
    overlays.pulsePosition = reprojection(camera, overlays.selectionWidth, overlays.selectionHeight);
    if (!layer_) {
        layer_.emplace(frame.width, frame.height);
    }
    drawOverlays_(layer_->bytes(), layer_->width(), layer_->height(), layer_->bytesPerRow(), overlays);
    layer_->composite(frame);
}

void Rendering::finish() {
    try {
        if (mix_) {
            AudioMixTransfer::finish(*mix_, *sound_);
        }
        video_->finish();
    } catch (const MediaError& error) {
        throw RenderError::writerFailed(error.reasonOr("未知错误"));
    }
    try {
        writer_->finish();
    } catch (const MediaError& error) {
        throw RenderError::writerFailed(error.reasonOr("完成写入失败。"));
    }
    if (onProgress_) {
        onProgress_(1.0);
    }
}

} // namespace

RenderError::RenderError(Case errorCase, const std::string& description)
    : std::runtime_error(description), case_(errorCase) {}

RenderError RenderError::readerFailed(const std::string& message) {
    return RenderError(Case::readerFailed, "读取录屏失败：" + message);
}

RenderError RenderError::writerFailed(const std::string& message) {
    return RenderError(Case::writerFailed, "写入运镜视频失败：" + message);
}

RenderError RenderError::noVideoTrack() { return RenderError(Case::noVideoTrack, "录屏文件中没有视频轨道。"); }

VideoSettings videoSettings(const ScreenRecordAutoZoomSource& source) {
    VideoSettings settings;
    settings.width = H264TrackWriter::evenSide(source.outputWidth);
    settings.height = H264TrackWriter::evenSide(source.outputHeight);
    settings.framesPerSecond = static_cast<int>(std::clamp<std::int64_t>(source.framesPerSecond, 1, 1000));
    settings.bitrate = averageBitrate(source.quality, settings.width, settings.height, settings.framesPerSecond);
    return settings;
}

void render(const fs::path& input, const fs::path& output, const ScreenRecordCameraTrack& track,
            const ScreenRecordAutoZoomSource& source, const DrawOverlays& drawOverlays, const Progress& onProgress,
            std::stop_token stop, FileSystem& files) {
    try {
        Rendering rendering(track, source, drawOverlays, onProgress, std::move(stop));
        rendering.openInput(input);
        rendering.makeWriter(output, files);
        rendering.run();
        rendering.finish();
    } catch (...) {
        // The rendering is gone by now, its file closed; what it wrote goes with it.
        removeIfPresent(files, output);
        throw;
    }
}

} // namespace tavrilune::ScreenRecordAutoZoomRenderer
