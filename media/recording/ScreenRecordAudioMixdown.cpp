#include "media/recording/ScreenRecordAudioMixdown.h"

#include <cstring>
#include <memory>
#include <optional>

#include "core/support/FileErrorText.h"
#include "media/ffmpeg/AacTrackWriter.h"
#include "media/ffmpeg/AudioMixReader.h"
#include "media/ffmpeg/AudioMixTransfer.h"
#include "media/ffmpeg/FFmpegPointers.h"
#include "media/ffmpeg/MediaError.h"
#include "media/ffmpeg/Mp4Writer.h"

namespace tavrilune::ScreenRecordAudioMixdown {

namespace fs = std::filesystem;

namespace {

struct Input {
    InputContextPtr context;
    int audioTracks = 0;
    int videoStream = -1;
};

Input openInput(const fs::path& path) {
    AVFormatContext* context = nullptr;
    if (const int result = avformat_open_input(&context, path.c_str(), nullptr, nullptr); result < 0) {
        throw MixdownError::readerFailed(MediaError("avformat_open_input", result).reason());
    }
    Input input;
    input.context.reset(context);
    if (const int result = avformat_find_stream_info(context, nullptr); result < 0) {
        throw MixdownError::readerFailed(MediaError("avformat_find_stream_info", result).reason());
    }
    for (unsigned int index = 0; index < context->nb_streams; ++index) {
        const AVMediaType type = context->streams[index]->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_AUDIO) {
            ++input.audioTracks;
        } else if (type == AVMEDIA_TYPE_VIDEO && input.videoStream < 0) {
            input.videoStream = static_cast<int>(index);
        }
    }
    return input;
}

// The video stream as it is stored, with the rotation players apply to it.
AVStream& copyVideoStream(Mp4Writer& writer, const AVStream& source) {
    AVStream& stream = writer.addStream();
    checkMedia(avcodec_parameters_copy(stream.codecpar, source.codecpar), "avcodec_parameters_copy");
    stream.codecpar->codec_tag = 0;
    stream.time_base = source.time_base;
    stream.avg_frame_rate = source.avg_frame_rate;
    std::size_t size = 0;
    if (const std::uint8_t* matrix = av_stream_get_side_data(&source, AV_PKT_DATA_DISPLAYMATRIX, &size)) {
        std::uint8_t* copy = av_stream_new_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, size);
        if (copy == nullptr) {
            throw MediaError("av_stream_new_side_data", AVERROR(ENOMEM));
        }
        std::memcpy(copy, matrix, size);
    }
    return stream;
}

// Copies the video and mixes the sound of `input` into `writer`, whose header is written.
void transfer(Input& input, Mp4Writer& writer, int videoIndex, AudioMixReader& mix, AacTrackWriter& sound) {
    AVFormatContext& context = *input.context;
    const AVRational videoTimeBase = context.streams[input.videoStream]->time_base;
    PacketPtr packet(av_packet_alloc());
    if (!packet) {
        throw MediaError("av_packet_alloc", AVERROR(ENOMEM));
    }
    for (;;) {
        const int result = av_read_frame(&context, packet.get());
        if (result == AVERROR_EOF) {
            break;
        }
        checkMedia(result, "av_read_frame");
        if (packet->stream_index == input.videoStream) {
            packet->stream_index = videoIndex;
            packet->pos = -1;
            writer.writePacket(*packet, videoTimeBase);
        } else if (mix.reads(packet->stream_index)) {
            AudioMixTransfer::addPacket(context, *packet, mix, sound);
        }
        av_packet_unref(packet.get());
    }
    AudioMixTransfer::finish(mix, sound);
}

void removeQuietly(FileSystem& files, const fs::path& path) {
    try {
        files.remove(path);
    } catch (const FileSystemError&) {
        // Nothing more can be done about a file that stays.
    }
}

} // namespace

MixdownError::MixdownError(Case errorCase, const std::string& prefix, const std::string& message)
    : std::runtime_error(prefix + message), case_(errorCase), message_(message) {}

MixdownError MixdownError::readerFailed(const std::string& message) {
    return MixdownError(Case::readerFailed, "读取录屏声音失败：", message);
}

MixdownError MixdownError::writerFailed(const std::string& message) {
    return MixdownError(Case::writerFailed, "写入录屏声音失败：", message);
}

fs::path mergingAudioTracks(const fs::path& inputPath, FileSystem& files, UuidSource& uuids) {
    Input input = openInput(inputPath);
    if (input.audioTracks < 2 || input.videoStream < 0) {
        return inputPath;
    }
    std::optional<AudioMixReader> mix;
    try {
        mix.emplace(*input.context);
    } catch (const MediaError&) {
        throw MixdownError::readerFailed("无法读取轨道。");
    }

    const fs::path outputPath = inputPath.parent_path() / ("Tavrilune-Record-" + uuids.next().uuidString() + ".mp4");
    std::unique_ptr<WritableFile> file;
    try {
        file = files.createExclusive(outputPath, 0600);
    } catch (const FileSystemError& error) {
        throw MixdownError::writerFailed(fileErrorText(error.errorNumber()));
    }
    // From here on the output is ours to delete on every failure.
    try {
        Mp4Writer writer(std::move(file));
        std::optional<AacTrackWriter> sound;
        int videoIndex = 0;
        try {
            videoIndex = copyVideoStream(writer, *input.context->streams[input.videoStream]).index;
            sound.emplace(writer, AudioMixReader::kChannels, kMixedAACBitRate);
        } catch (const MediaError&) {
            throw MixdownError::writerFailed("无法创建写入器。");
        }
        try {
            writer.writeHeader();
        } catch (const MediaError& error) {
            throw MixdownError::writerFailed(error.reasonOr("开始写入失败。"));
        }
        try {
            transfer(input, writer, videoIndex, *mix, *sound);
        } catch (const MediaError& error) {
            throw MixdownError::writerFailed(error.reasonOr("未知错误"));
        }
        try {
            writer.finish();
        } catch (const MediaError& error) {
            throw MixdownError::writerFailed(error.reasonOr("完成写入失败。"));
        }
    } catch (const MixdownError&) {
        removeQuietly(files, outputPath);
        throw;
    }
    removeQuietly(files, inputPath);
    return outputPath;
}

} // namespace tavrilune::ScreenRecordAudioMixdown
