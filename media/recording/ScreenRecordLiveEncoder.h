#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/model/BoundedWorkGate.h"
#include "core/support/FileSystem.h"
#include "core/support/SerialQueue.h"
#include "media/recording/PixelBuffer.h"

extern "C" {
struct AVFrame;
}

namespace tavrilune {

// Writes a recording into an H.264/AAC MP4 while it is captured: one AAC track per
// sound source, in the order system, microphone. Frames are converted to YUV on a
// conversion queue (in bands, on several threads) and encoded and written on the
// encoder's own queue, so the two overlap; callers never wait for a frame. At most two
// frames are queued for or in conversion (`appendGate`); further frames are dropped at
// once. Converted frames wait for the encoder in a small pool (a quarter of a second and
// 12 MB at most), which rides out a moment when the encoder falls behind. Call start, any
// appends, then finish or cancel.
class ScreenRecordLiveEncoder {
public:
    enum class AudioSource { system, microphone };

    struct Output {
        std::filesystem::path url;
        double duration = 0;    // seconds: the last frame's presentation time
        double startOffset = 0; // the first written frame's `elapsed`
        std::int64_t framesWritten = 0;
    };

    class EncoderError : public std::runtime_error {
    public:
        enum class Case { writerFailed, notStarted, noFramesWritten };

        static EncoderError writerFailed(const std::string& message);
        static EncoderError notStarted();
        static EncoderError noFramesWritten();

        Case errorCase() const { return case_; }
        std::string description() const { return what(); }

    private:
        EncoderError(Case errorCase, const std::string& description);
        Case case_;
    };

    // Draws over the encoder's own copy of a frame: BGRA bytes in memory order, rows
    // `bytesPerRow` apart. Runs on the conversion queue.
    using DrawOverlay = std::function<void(std::uint8_t* bgra, int bytesPerRow, int width, int height)>;
    // Exactly one of the two is set.
    using FinishCompletion = std::function<void(std::optional<Output> output, std::exception_ptr error)>;
    // Why the writer took no more frames before finish, as the user reads it. When the disk
    // filled up, finish still makes a whole file of what was written; after a failed write
    // it fails.
    using WriterStopped = std::function<void(std::string reason)>;

    explicit ScreenRecordLiveEncoder(FileSystem& files);
    ~ScreenRecordLiveEncoder();
    ScreenRecordLiveEncoder(const ScreenRecordLiveEncoder&) = delete;
    ScreenRecordLiveEncoder& operator=(const ScreenRecordLiveEncoder&) = delete;

    // Creates the file (0600, replacing an old one) and starts writing, the conversion
    // and the encoder warmed up; blocks until the writer has started. Throws
    // FileSystemError for the file, EncoderError otherwise. `onStopped` is called at most
    // once, on the encoder's queue.
    void start(int width, int height, int fps, std::int64_t bitrate, const std::filesystem::path& fileURL,
               const std::set<AudioSource>& audioSources, WriterStopped onStopped = nullptr);

    // A BGRA frame of the encoder's size, `elapsed` seconds into the recording. Returns
    // at once: false when the gate had no slot for it, so that it was dropped. A frame
    // that does not fit is dropped on the queue.
    bool append(PixelBuffer frame, double elapsed);
    // As append, with `drawOverlay` run over a copy of the frame before it is encoded.
    bool append(PixelBuffer frame, double elapsed, DrawOverlay drawOverlay);
    // A BGRA image of any size, scaled to the encoder's, for which the caller has
    // already taken a slot of `appendGate`.
    void appendReserved(PixelBuffer image, double elapsed);
    // Interleaved 16-bit PCM at 48 kHz with the source's channel count (system 2,
    // microphone 1), its first sample played at `hostTime` seconds of the monotonic
    // clock on which the session started at `sessionStartUptime`. Returns at once.
    void appendAudio(std::vector<std::int16_t> samples, AudioSource source, double hostTime, double sessionStartUptime);

    // Closes the gate, writes what was accepted before and completes exactly once, on
    // the encoder's queue, with the Output or an EncoderError.
    void finish(FinishCompletion completion);
    // Closes the gate and, on the queue, drops the writer and removes the file.
    void cancel();

    BoundedWorkGate& appendGate() { return appendGate_; }

    static int channelCount(AudioSource source);

private:
    class FramePool;
    struct Converter;
    struct Writer;

    void startOnQueue(int width, int height, int fps, std::int64_t bitrate, const std::filesystem::path& fileURL,
                      const std::set<AudioSource>& audioSources, WriterStopped onStopped);
    bool acceptsFrames() const;
    static bool fitsDirectly(const PixelBuffer& frame, const Converter& converter);
    void convertAndSend(const std::uint8_t* bgra, int bytesPerRow, int sourceWidth, int sourceHeight, double elapsed);
    void encodeFrame(AVFrame& yuv, double elapsed);
    void appendAudioOnQueue(const std::vector<std::int16_t>& samples, AudioSource source, double hostTime,
                            double sessionStartUptime);
    void finishOnQueue(const FinishCompletion& completion);
    void cancelOnQueue();
    void failWriter(const std::string& message);
    // Stops taking frames and sound once the file has only the space set aside left.
    void stopWhenOutOfSpace();
    void stopTakingInput(const std::string& reason);
    void removeOutput();
    // Lets the writer go and gives its memory back to the system.
    static void release(std::unique_ptr<Writer> writer);

    FileSystem& files_;
    // On `queue_`.
    std::unique_ptr<Writer> writer_;
    std::optional<std::filesystem::path> outputURL_;
    int width_ = 0;
    int height_ = 0;
    bool started_ = false;
    bool finished_ = false;
    std::optional<double> t0_;
    std::int64_t lastPTS_ = 0; // in ticks of 1/600 s
    int framesWritten_ = 0;
    // Why the writer stopped during an append; finish reports it.
    std::optional<std::string> writerError_;
    // Set once the writer takes no more frames or sound, for whatever reason.
    bool inputStopped_ = false;
    WriterStopped onStopped_;
    // On `convertQueue_`: set by start, dropped by finish and cancel.
    std::shared_ptr<Converter> converter_;
    BoundedWorkGate appendGate_{2, false};
    // Last, so that they are destroyed first, the conversion queue before the queue it
    // feeds: their remaining jobs still see every field.
    SerialQueue queue_{"local.tavrilune.screenrecord.live-encoder"};
    SerialQueue convertQueue_{"local.tavrilune.screenrecord.live-encoder.convert"};
};

} // namespace tavrilune
