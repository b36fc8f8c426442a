#include "media/ffmpeg/Mp4Writer.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/mem.h>
}

#include "media/ffmpeg/MediaError.h"

namespace tavrilune {

namespace {

constexpr int kBufferSize = 256 * 1024;

// Packets of streams that fall behind (a silent microphone) are held back for at most
// this long, in microseconds, so the writer never buffers more than a second of video.
constexpr std::int64_t kMaxInterleaveDelta = 1'000'000;

// Finishing a recording writes the buffer, the last packets (those the interleaving holds
// back and those the encoders still hold, some tenths of a second) and the index, a few
// bytes a packet. The packets are judged by the latest ones, keyframes among them.
constexpr std::size_t kRecentPackets = 24;
constexpr std::int64_t kIndexBytesPerPacket = 16;
constexpr std::int64_t kIndexBytes = 64 * 1024;
// Space is set aside in steps, not with every write.
constexpr std::int64_t kReserveStep = 512 * 1024;

} // namespace

Mp4Writer::Mp4Writer(std::unique_ptr<WritableFile> file) : file_(std::move(file)) {
    checkMedia(avformat_alloc_output_context2(&context_, nullptr, "mp4", nullptr), "avformat_alloc_output_context2");
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kBufferSize));
    if (buffer == nullptr) {
        throw MediaError("av_malloc", AVERROR(ENOMEM));
    }
    context_->pb =
        avio_alloc_context(buffer, kBufferSize, 1, this, nullptr, &Mp4Writer::writeCallback, &Mp4Writer::seekCallback);
    if (context_->pb == nullptr) {
        av_free(buffer);
        throw MediaError("avio_alloc_context", AVERROR(ENOMEM));
    }
    context_->flags |= AVFMT_FLAG_CUSTOM_IO;
    context_->max_interleave_delta = kMaxInterleaveDelta;
}

Mp4Writer::~Mp4Writer() {
    if (context_->pb != nullptr) {
        av_freep(&context_->pb->buffer);
        avio_context_free(&context_->pb);
    }
    avformat_free_context(context_);
}

AVStream& Mp4Writer::addStream() {
    AVStream* stream = avformat_new_stream(context_, nullptr);
    if (stream == nullptr) {
        throw MediaError("avformat_new_stream", AVERROR(ENOMEM));
    }
    return *stream;
}

void Mp4Writer::keepSpaceAhead() {
    keepsSpaceAhead_ = true;
    recentPackets_.assign(kRecentPackets, 0);
    reserveAhead();
}

std::int64_t Mp4Writer::spaceNeededToFinish() const {
    return 2 * std::int64_t{kBufferSize} + recentBytes_ + kIndexBytes + kIndexBytesPerPacket * packets_;
}

void Mp4Writer::reserveAhead() {
    if (!keepsSpaceAhead_ || outOfSpace_) {
        return;
    }
    const std::int64_t wanted = size_ + spaceNeededToFinish();
    if (reservedEnd_ >= wanted) {
        return;
    }
    const std::int64_t end = wanted + kReserveStep;
    try {
        file_->reserve(static_cast<std::uint64_t>(size_), static_cast<std::uint64_t>(end - size_));
        reservedEnd_ = end;
    } catch (const FileSystemError& error) {
        if (error.errorNumber() == ENOSPC || error.errorNumber() == EDQUOT) {
            outOfSpace_ = true;
        } else {
            // Nothing can be set aside here; the file is written as it would be anyway.
            keepsSpaceAhead_ = false;
        }
    }
}

void Mp4Writer::writeHeader() {
    AVDictionary* options = nullptr;
    // Players read the colour description from the container's colr box too.
    av_dict_set(&options, "movflags", "+write_colr", 0);
    // Edit lists count in the movie's time scale; at the default 1/1000 s a video that
    // starts 1/600 s in would be read back 2/3 ms early.
    av_dict_set(&options, "movie_timescale", "600", 0);
    const int result = avformat_write_header(context_, &options);
    av_dict_free(&options);
    check(result, "avformat_write_header");
    avio_flush(context_->pb);
    check(context_->pb->error, "avio_flush");
}

void Mp4Writer::writePacket(AVPacket& packet, AVRational timeBase) {
    const ScreenRecordStageTimes::Scope timing(ScreenRecordStageTimes::Stage::mux);
    const AVStream* stream = context_->streams[packet.stream_index];
    av_packet_rescale_ts(&packet, timeBase, stream->time_base);
    if (keepsSpaceAhead_) {
        ++packets_;
        std::int64_t& slot = recentPackets_[nextRecent_];
        recentBytes_ += packet.size - slot;
        slot = packet.size;
        nextRecent_ = (nextRecent_ + 1) % recentPackets_.size();
    }
    check(av_interleaved_write_frame(context_, &packet), "av_interleaved_write_frame");
}

void Mp4Writer::finish() {
    check(av_write_trailer(context_), "av_write_trailer");
    avio_flush(context_->pb);
    check(context_->pb->error, "avio_flush");
    try {
        file_->close();
    } catch (const FileSystemError& error) {
        throw MediaError("close", AVERROR(error.errorNumber()));
    }
}

void Mp4Writer::check(int result, const char* operation) {
    // The file's own errno is the cause even where libavformat reports something vaguer.
    if (fileError_ != 0) {
        throw MediaError(operation, AVERROR(fileError_));
    }
    checkMedia(result, operation);
}

int Mp4Writer::writeCallback(void* opaque, std::uint8_t* data, int size) {
    auto& self = *static_cast<Mp4Writer*>(opaque);
    if (self.fileError_ != 0) {
        return AVERROR(self.fileError_);
    }
    try {
        self.file_->write(std::string_view(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size)));
    } catch (const FileSystemError& error) {
        self.fileError_ = error.errorNumber() != 0 ? error.errorNumber() : EIO;
        return AVERROR(self.fileError_);
    }
    self.position_ += size;
    self.size_ = std::max(self.size_, self.position_);
    self.reserveAhead();
    return size;
}

std::int64_t Mp4Writer::seekCallback(void* opaque, std::int64_t offset, int whence) {
    auto& self = *static_cast<Mp4Writer*>(opaque);
    std::int64_t target = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return self.size_;
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = self.position_ + offset; break;
    case SEEK_END: target = self.size_ + offset; break;
    default: return AVERROR(EINVAL);
    }
    if (target < 0) {
        return AVERROR(EINVAL);
    }
    if (self.fileError_ != 0) {
        return AVERROR(self.fileError_);
    }
    try {
        self.file_->seek(static_cast<std::uint64_t>(target));
    } catch (const FileSystemError& error) {
        self.fileError_ = error.errorNumber() != 0 ? error.errorNumber() : EIO;
        return AVERROR(self.fileError_);
    }
    self.position_ = target;
    return target;
}

void encodeInto(Mp4Writer& writer, AVCodecContext& encoder, const AVFrame* frame, AVPacket& packet, int streamIndex,
                std::int64_t fallbackDuration, ScreenRecordStageTimes::Stage stage,
                const std::function<bool(AVPacket&)>& keep) {
    {
        const ScreenRecordStageTimes::Scope timing(stage);
        checkMedia(avcodec_send_frame(&encoder, frame), "avcodec_send_frame");
    }
    for (;;) {
        int result = 0;
        {
            const ScreenRecordStageTimes::Scope timing(stage);
            result = avcodec_receive_packet(&encoder, &packet);
        }
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
            return;
        }
        checkMedia(result, "avcodec_receive_packet");
        if (keep && !keep(packet)) {
            av_packet_unref(&packet);
            continue;
        }
        packet.stream_index = streamIndex;
        if (packet.duration <= 0) {
            packet.duration = fallbackDuration;
        }
        writer.writePacket(packet, encoder.time_base);
    }
}

} // namespace tavrilune
