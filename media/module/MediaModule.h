#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <vector>

#include "core/recording/ScreenRecordExporter.h"
#include "core/recording/ScreenRecordGIFPixels.h"
#include "core/recording/ScreenRecordStageTimes.h"
#include "media/recording/ScreenRecordAutoZoomRenderer.h"
#include "media/recording/ScreenRecordLiveEncoder.h"

namespace tavrilune {

class AudioCapture;
class BoundedWorkGate;
class Clock;
class FileSystem;
class UuidSource;

} // namespace tavrilune

// What the program and its media module share. The module holds everything that links the
// encoders and decoders (FFmpeg, x264, zimg, giflib) and the sound server's client; the
// program loads it by path on the first recording, export or scaled screen stream, so that
// launching maps none of them. The types named here are the program's own, built by the same
// compiler into both sides; nothing else crosses.
namespace tavrilune::media_module {

// The live MP4 encoder of one recording (ScreenRecordLiveEncoder's operations).
class LiveEncoder {
public:
    using AudioSource = ScreenRecordLiveEncoder::AudioSource;
    using DrawOverlay = ScreenRecordLiveEncoder::DrawOverlay;
    using FinishCompletion = ScreenRecordLiveEncoder::FinishCompletion;
    using WriterStopped = ScreenRecordLiveEncoder::WriterStopped;

    virtual ~LiveEncoder() = default;
    virtual void start(int width, int height, int fps, std::int64_t bitrate, const std::filesystem::path& fileURL,
                       const std::set<AudioSource>& audioSources, WriterStopped onStopped) = 0;
    virtual bool append(PixelBuffer frame, double elapsed) = 0;
    virtual bool append(PixelBuffer frame, double elapsed, DrawOverlay drawOverlay) = 0;
    virtual void appendReserved(PixelBuffer image, double elapsed) = 0;
    virtual void appendAudio(std::vector<std::int16_t> samples, AudioSource source, double hostTime,
                             double sessionStartUptime) = 0;
    virtual void finish(FinishCompletion completion) = 0;
    virtual void cancel() = 0;
    virtual BoundedWorkGate& appendGate() = 0;
};

// Scales BGRA frames of one size to another by area averaging.
class FrameScaler {
public:
    virtual ~FrameScaler() = default;
    virtual void scale(const std::uint8_t* source, int sourceBytesPerRow, std::uint8_t* target,
                       int targetBytesPerRow) = 0;
};

struct Module {
    // Changes whenever this header changes in a way a loaded module would misread.
    int interfaceVersion = 0;
    std::unique_ptr<LiveEncoder> (*makeLiveEncoder)(FileSystem& files) = nullptr;
    // ScreenRecordAudioMixdown::mergingAudioTracks.
    std::filesystem::path (*mergingAudioTracks)(const std::filesystem::path& input, FileSystem& files,
                                                UuidSource& uuids) = nullptr;
    // ScreenRecordAutoZoomRenderer::render.
    void (*renderAutoZoom)(const std::filesystem::path& input, const std::filesystem::path& output,
                           const ScreenRecordCameraTrack& track, const ScreenRecordAutoZoomSource& source,
                           const ScreenRecordAutoZoomRenderer::DrawOverlays& drawOverlays,
                           const ScreenRecordAutoZoomRenderer::Progress& onProgress, std::stop_token stop,
                           FileSystem& files) = nullptr;
    // ScreenRecordExporter::exportGIF.
    void (*exportGIF)(FileSystem& files, UuidSource& uuids, const ScreenRecordFrameSpoolResult& spool, int fps,
                      const std::filesystem::path& to, const ScreenRecordExporter::Progress& onProgress,
                      const ScreenRecordGIFPixels::ImageDecoder& decodeImage, std::stop_token stop) = nullptr;
    // The sound server's client.
    std::unique_ptr<AudioCapture> (*makeAudioCapture)(std::shared_ptr<const Clock> clock) = nullptr;
    // Nothing when the sizes cannot be scaled.
    std::unique_ptr<FrameScaler> (*makeFrameScaler)(int sourceWidth, int sourceHeight, int targetWidth,
                                                    int targetHeight) = nullptr;
    // The module's own ScreenRecordStageTimes: the stages that run in here are tallied here.
    ScreenRecordStageTimes::Tally (*readStageTimes)(ScreenRecordStageTimes::Stage stage) = nullptr;
    void (*resetStageTimes)() = nullptr;
};

inline constexpr int interfaceVersion = 3;
inline constexpr const char* entryPoint = "tavrilune_media_module";
inline constexpr const char* fileName = "tavrilune_media.so";

} // namespace tavrilune::media_module
