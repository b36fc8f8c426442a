// The media module: the program's encoders and decoders and the sound server's client,
// behind the table of media_module::Module.

#include "media/ffmpeg/FFmpegPointers.h"
#include "media/gif/ScreenRecordGIFExport.h"
#include "media/module/MediaModule.h"
#include "media/module/pulse/PulseAudioCapture.h"
#include "media/recording/ScreenRecordAudioMixdown.h"

namespace tavrilune::media_module {

namespace {

class LiveEncoderOfModule final : public LiveEncoder {
public:
    explicit LiveEncoderOfModule(FileSystem& files) : encoder_(files) {}

    void start(int width, int height, int fps, std::int64_t bitrate, const std::filesystem::path& fileURL,
               const std::set<AudioSource>& audioSources, WriterStopped onStopped) override {
        encoder_.start(width, height, fps, bitrate, fileURL, audioSources, std::move(onStopped));
    }
    bool append(PixelBuffer frame, double elapsed) override { return encoder_.append(std::move(frame), elapsed); }
    bool append(PixelBuffer frame, double elapsed, DrawOverlay drawOverlay) override {
        return encoder_.append(std::move(frame), elapsed, std::move(drawOverlay));
    }
    void appendReserved(PixelBuffer image, double elapsed) override {
        encoder_.appendReserved(std::move(image), elapsed);
    }
    void appendAudio(std::vector<std::int16_t> samples, AudioSource source, double hostTime,
                     double sessionStartUptime) override {
        encoder_.appendAudio(std::move(samples), source, hostTime, sessionStartUptime);
    }
    void finish(FinishCompletion completion) override { encoder_.finish(std::move(completion)); }
    void cancel() override { encoder_.cancel(); }
    BoundedWorkGate& appendGate() override { return encoder_.appendGate(); }

private:
    ScreenRecordLiveEncoder encoder_;
};

class AreaScaler final : public FrameScaler {
public:
    AreaScaler(ScalerPtr scaler, int sourceHeight) : scaler_(std::move(scaler)), sourceHeight_(sourceHeight) {}

    void scale(const std::uint8_t* source, int sourceBytesPerRow, std::uint8_t* target,
               int targetBytesPerRow) override {
        const std::uint8_t* const sourcePlanes[] = {source};
        const int sourceStrides[] = {sourceBytesPerRow};
        std::uint8_t* const targetPlanes[] = {target};
        const int targetStrides[] = {targetBytesPerRow};
        sws_scale(scaler_.get(), sourcePlanes, sourceStrides, 0, sourceHeight_, targetPlanes, targetStrides);
    }

private:
    ScalerPtr scaler_;
    int sourceHeight_;
};

const Module kMediaModule{
    interfaceVersion,
    [](FileSystem& files) -> std::unique_ptr<LiveEncoder> { return std::make_unique<LiveEncoderOfModule>(files); },
    ScreenRecordAudioMixdown::mergingAudioTracks,
    ScreenRecordAutoZoomRenderer::render,
    ScreenRecordExporter::exportGIF,
    [](std::shared_ptr<const Clock> clock) -> std::unique_ptr<AudioCapture> {
        return std::make_unique<PulseAudioCapture>(std::move(clock));
    },
    [](int sourceWidth, int sourceHeight, int targetWidth, int targetHeight) -> std::unique_ptr<FrameScaler> {
        ScalerPtr scaler(sws_getContext(sourceWidth, sourceHeight, AV_PIX_FMT_BGRA, targetWidth, targetHeight,
                                        AV_PIX_FMT_BGRA, SWS_AREA, nullptr, nullptr, nullptr));
        if (!scaler) {
            return nullptr;
        }
        return std::make_unique<AreaScaler>(std::move(scaler), sourceHeight);
    },
    ScreenRecordStageTimes::read,
    ScreenRecordStageTimes::reset,
};

} // namespace

} // namespace tavrilune::media_module

extern "C" __attribute__((visibility("default"))) const void* tavrilune_media_module() {
    return &tavrilune::media_module::kMediaModule;
}
