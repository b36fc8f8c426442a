#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "core/recording/ScreenRecordStageTimes.h"
#include "core/support/FileSystem.h"
#include "media/ffmpeg/FFmpegPointers.h"

namespace tavrilune {

// An MP4 file written by libavformat onto a file of the FileSystem port, so the file is
// created with the mode its creator chose and a test can fail any single write. Every
// failure throws MediaError; a write error of the file carries its errno.
class Mp4Writer {
public:
    explicit Mp4Writer(std::unique_ptr<WritableFile> file);
    ~Mp4Writer();
    Mp4Writer(const Mp4Writer&) = delete;
    Mp4Writer& operator=(const Mp4Writer&) = delete;

    AVFormatContext& context() { return *context_; }
    // A new stream; its codec parameters are filled in by the caller before writeHeader.
    AVStream& addStream();
    // Writes the header and pushes it to the file, so a file that cannot be written
    // fails here rather than with the first frame.
    void writeHeader();
    // Writes one packet whose timestamps are in `timeBase`; the packet is emptied.
    void writePacket(AVPacket& packet, AVRational timeBase);
    // Writes the index and closes the file.
    void finish();

private:
    static int writeCallback(void* opaque, std::uint8_t* data, int size);
    static std::int64_t seekCallback(void* opaque, std::int64_t offset, int whence);
    // Throws for an error the file reported after `operation` returned `result`.
    void check(int result, const char* operation);

    std::unique_ptr<WritableFile> file_;
    AVFormatContext* context_ = nullptr;
    std::int64_t position_ = 0;
    std::int64_t size_ = 0;
    int fileError_ = 0; // errno of the first failed write or seek
};

// Sends `frame` (null to drain) to `encoder` and writes every packet it gives back to
// `streamIndex` of `writer`; a packet without a duration gets `fallbackDuration`. The
// encoder's time counts as `stage`, the writing as the mux stage.
void encodeInto(Mp4Writer& writer, AVCodecContext& encoder, const AVFrame* frame, AVPacket& packet, int streamIndex,
                std::int64_t fallbackDuration, ScreenRecordStageTimes::Stage stage);

} // namespace tavrilune
