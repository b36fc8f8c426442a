#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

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
    // From now on keeps disk space set aside past what is written: room for what the
    // writer still holds and for the index, so that a disk that fills up never leaves a
    // file without its index. When the disk cannot give more, outOfSpace() turns true;
    // whoever feeds the writer then stops and finishes it into the space set aside. A file
    // system that sets nothing aside is written as before.
    void keepSpaceAhead();
    bool outOfSpace() const { return outOfSpace_; }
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
    // What finishing may still write: the buffer, the packets of the last moments that
    // the interleaving holds or the encoders drain, and the index.
    std::int64_t spaceNeededToFinish() const;
    void reserveAhead();

    std::unique_ptr<WritableFile> file_;
    AVFormatContext* context_ = nullptr;
    std::int64_t position_ = 0;
    std::int64_t size_ = 0;
    int fileError_ = 0; // errno of the first failed write or seek
    bool keepsSpaceAhead_ = false;
    bool outOfSpace_ = false;
    std::int64_t reservedEnd_ = 0;
    std::int64_t packets_ = 0;
    // The sizes of the latest packets, and their sum.
    std::vector<std::int64_t> recentPackets_;
    std::size_t nextRecent_ = 0;
    std::int64_t recentBytes_ = 0;
};

// Sends `frame` (null to drain) to `encoder` and writes every packet it gives back to
// `streamIndex` of `writer`; a packet without a duration gets `fallbackDuration`. A packet
// that `keep` (when given) turns down is dropped unwritten; it may change the packets it
// keeps. The encoder's time counts as `stage`, the writing as the mux stage.
void encodeInto(Mp4Writer& writer, AVCodecContext& encoder, const AVFrame* frame, AVPacket& packet, int streamIndex,
                std::int64_t fallbackDuration, ScreenRecordStageTimes::Stage stage,
                const std::function<bool(AVPacket&)>& keep = {});

} // namespace tavrilune
