#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "media/module/MediaModule.h"

namespace tavrilune {

class FileSystem;

// A recording's live MP4 encoder as the program holds it: the media module's encoder, made
// by `start` (which loads the module and so runs off the main thread, as the encoder's own
// start must). The operations are ScreenRecordLiveEncoder's; the appends, the gate and
// finish are for a started encoder only. When the module cannot be loaded, start throws
// MediaModuleMissing.
class ScreenRecordEncoder {
public:
    using AudioSource = ScreenRecordLiveEncoder::AudioSource;
    using Output = ScreenRecordLiveEncoder::Output;
    using DrawOverlay = ScreenRecordLiveEncoder::DrawOverlay;
    using FinishCompletion = ScreenRecordLiveEncoder::FinishCompletion;
    using WriterStopped = ScreenRecordLiveEncoder::WriterStopped;

    explicit ScreenRecordEncoder(FileSystem& files) : files_(files) {}
    ScreenRecordEncoder(const ScreenRecordEncoder&) = delete;
    ScreenRecordEncoder& operator=(const ScreenRecordEncoder&) = delete;

    void start(int width, int height, int fps, std::int64_t bitrate, const std::filesystem::path& fileURL,
               const std::set<AudioSource>& audioSources, WriterStopped onStopped = nullptr);
    bool append(PixelBuffer frame, double elapsed) { return encoder_->append(std::move(frame), elapsed); }
    bool append(PixelBuffer frame, double elapsed, DrawOverlay drawOverlay) {
        return encoder_->append(std::move(frame), elapsed, std::move(drawOverlay));
    }
    void appendReserved(PixelBuffer image, double elapsed) { encoder_->appendReserved(std::move(image), elapsed); }
    void appendAudio(std::vector<std::int16_t> samples, AudioSource source, double hostTime,
                     double sessionStartUptime) {
        encoder_->appendAudio(std::move(samples), source, hostTime, sessionStartUptime);
    }
    BoundedWorkGate& appendGate() { return encoder_->appendGate(); }

    // Without a started encoder, completes at once with MediaModuleMissing.
    void finish(FinishCompletion completion);
    // May come while start runs on another thread: the encoder is then cancelled as soon as
    // it exists.
    void cancel();

private:
    FileSystem& files_;
    std::mutex mutex_;
    // Set once by start; read without the lock only by the operations that need a started
    // encoder.
    std::unique_ptr<media_module::LiveEncoder> encoder_;
    bool cancelled_ = false;
};

} // namespace tavrilune
