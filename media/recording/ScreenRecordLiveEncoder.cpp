#include "media/recording/ScreenRecordLiveEncoder.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <utility>

#include <malloc.h>

#include <fmt/format.h>

#include "core/recording/ScreenRecordStageTimes.h"
#include "core/support/FileErrorText.h"
#include "core/support/ParallelPieces.h"
#include "media/ffmpeg/AacTrackWriter.h"
#include "media/ffmpeg/FFmpegPointers.h"
#include "media/ffmpeg/H264TrackWriter.h"
#include "media/ffmpeg/MediaError.h"
#include "media/ffmpeg/Mp4Writer.h"

namespace tavrilune {

namespace fs = std::filesystem;
using AudioSource = ScreenRecordLiveEncoder::AudioSource;
using EncoderError = ScreenRecordLiveEncoder::EncoderError;
namespace Timing = ScreenRecordStageTimes;
using Stage = Timing::Stage;

namespace {

constexpr int kTicksPerSecond = 600;
// Track order in the file.
constexpr std::array kAudioSources{AudioSource::system, AudioSource::microphone};

std::int64_t audioBitrate(AudioSource source) { return source == AudioSource::system ? 160'000 : 96'000; }

// Pixels a second that one x264 thread is given: a 1920 × 1080 recording at 60 frames a
// second keeps one thread well under a core of a current desktop processor.
constexpr double kPixelsPerEncoderThread = 128e6;

// x264's threads, each encoding a frame of its own: as many as the recording's pixel rate
// asks for, but no more than the processors that the grab and the conversion leave, and
// two wherever there are two processors. Each costs memory (some 22 MB at 1920 × 1080),
// but a single thread gets only one thread's share of a machine that is busy elsewhere,
// and every frame waits while it waits for its turn: with one of two cores busy, one
// thread kept some 500 of 600 frames at 1920 × 1080 and 60 frames a second, two 530–590.
int encoderThreads(int width, int height, int fps, int processors) {
    const double pixelsPerSecond = double(width) * height * std::max(fps, 1);
    const int wanted = static_cast<int>(std::ceil(pixelsPerSecond / kPixelsPerEncoderThread));
    const int minimum = std::min(processors, 2);
    return std::clamp(wanted, minimum, std::max(processors - 2, minimum));
}

// Converted frames that may wait for the encoder: a quarter of a second of them, but no
// more than 24 MB and at least 2. x264 copies a frame as it takes it, so the waiting frames
// are all the slack there is between the conversion and the encoder: at 1920 × 1080 and 60
// frames a second seven of them carry the recording over the longest call x264 makes
// (some 100 ms on an idle desktop) without a frame dropped at the gate.
int pendingFrames(int width, int height, int fps) {
    const double frameBytes = double(width) * height * 3 / 2;
    const int byTime = static_cast<int>(std::ceil(std::max(fps, 1) / 4.0));
    const int byMemory = static_cast<int>(24e6 / frameBytes);
    return std::max(std::min(byTime, byMemory), 2);
}

// Conversion bands: half the processors, at most four, none under 128 rows.
int bandCount(int height, int processors) { return std::clamp(std::min(processors / 2, height / 128), 1, 4); }

std::string writeFailureText(const MediaError& error) {
    if (error.systemError() != 0) {
        return error.reason();
    }
    return fmt::format("写入 MP4 失败（{}）。", ffmpegErrorString(error.code()));
}

} // namespace

// ---------------------------------------------------------------------------------------
// EncoderError

EncoderError::EncoderError(Case errorCase, const std::string& description)
    : std::runtime_error(description), case_(errorCase) {}

EncoderError EncoderError::writerFailed(const std::string& message) {
    return EncoderError(Case::writerFailed, message);
}

EncoderError EncoderError::notStarted() { return EncoderError(Case::notStarted, "编码器未启动。"); }

EncoderError EncoderError::noFramesWritten() { return EncoderError(Case::noFramesWritten, "没有写入任何视频帧。"); }

// ---------------------------------------------------------------------------------------
// Converted frames on their way to the encoder.

// YUV frames of the encoder's size, lent to the conversion and given back once the
// encoder holds its own copy. At most `capacity` exist, made as they are first needed: a
// stalled encoder holds the conversion back (and the gate then drops frames) instead of
// letting memory grow.
class ScreenRecordLiveEncoder::FramePool : public std::enable_shared_from_this<FramePool> {
public:
    FramePool(int width, int height, int capacity) : width_(width), height_(height), capacity_(capacity) {}

    // A free frame, waiting while every frame is with the encoder; nothing once closed.
    std::shared_ptr<AVFrame> take() {
        std::unique_lock lock(mutex_);
        freed_.wait(lock, [this] { return closed_ || !free_.empty() || made_ < capacity_; });
        if (closed_) {
            return nullptr;
        }
        FramePtr frame;
        if (!free_.empty()) {
            frame = std::move(free_.back());
            free_.pop_back();
        } else {
            frame = H264TrackWriter::makeFrame(width_, height_);
            ++made_;
        }
        return {frame.release(), [pool = shared_from_this()](AVFrame* returned) { pool->giveBack(returned); }};
    }

    // Wakes a waiting take(), which then gives nothing, as every later one does.
    void close() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        freed_.notify_all();
    }

private:
    void giveBack(AVFrame* returned) {
        FramePtr frame(returned);
        {
            std::lock_guard lock(mutex_);
            free_.push_back(std::move(frame));
        }
        freed_.notify_all();
    }

    const int width_;
    const int height_;
    const int capacity_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<FramePtr> free_;
    int made_ = 0;
    bool closed_ = false;
};

// The conversion of one recording, on the conversion queue: BGRA frames of the encoder's
// size are converted in bands on several threads at once, other images are scaled.
struct ScreenRecordLiveEncoder::Converter {
    Converter(int width, int height, int capacity, int processors)
        : width(width), height(height), capacity(capacity), pool(std::make_shared<FramePool>(width, height, capacity)) {
        // Bands start on even rows, so that each covers whole rows of chroma.
        const int count = bandCount(height, processors);
        for (int band = 0; band < count; ++band) {
            const int top = (height * band / count) & ~1;
            const int bottom = band + 1 == count ? height : (height * (band + 1) / count) & ~1;
            bands.push_back(makeBand(top, bottom));
        }
        for (int helper = 1; helper < count; ++helper) {
            helpers.push_back(std::make_unique<SerialQueue>("local.tavrilune.screenrecord.live-encoder.bands"));
        }
        pieces.emplace(
            [this](std::function<void()> job) { helpers[nextHelper++ % helpers.size()]->async(std::move(job)); },
            helpers.size());
    }

    struct Band {
        ScalerPtr scaler;
        int top = 0;
        int height = 0;
    };

    Band makeBand(int top, int bottom) const {
        // Chroma from every pixel, averaged over each 2 × 2 block: exact for screen content,
        // and swscale's fast path (the halved chroma input has no vector code).
        Band band{
            ScalerPtr(sws_getContext(width, bottom - top, AV_PIX_FMT_BGRA, width, bottom - top, AV_PIX_FMT_YUV420P,
                                     SWS_AREA | SWS_FULL_CHR_H_INP, nullptr, nullptr, nullptr)),
            top, bottom - top};
        if (!band.scaler) {
            throw MediaError("sws_getContext", AVERROR(EINVAL));
        }
        useBT709(band.scaler.get());
        return band;
    }

    void convert(const std::uint8_t* bgra, int bytesPerRow, int sourceWidth, int sourceHeight, AVFrame& yuv) {
        const Timing::Scope timing(Stage::convert);
        if (sourceWidth != width || sourceHeight != height) {
            convertScaled(yuv, bgra, bytesPerRow, sourceWidth, sourceHeight);
            return;
        }
        pieces->run(bands.size(), [&](std::size_t band) { convertBand(yuv, bands[band], bgra, bytesPerRow); });
    }

    static void convertBand(AVFrame& yuv, const Band& band, const std::uint8_t* bgra, int bytesPerRow) {
        const std::uint8_t* const source[] = {bgra + static_cast<std::ptrdiff_t>(band.top) * bytesPerRow};
        const int sourceStrides[] = {bytesPerRow};
        std::uint8_t* const target[] = {yuv.data[0] + static_cast<std::ptrdiff_t>(band.top) * yuv.linesize[0],
                                        yuv.data[1] + static_cast<std::ptrdiff_t>(band.top / 2) * yuv.linesize[1],
                                        yuv.data[2] + static_cast<std::ptrdiff_t>(band.top / 2) * yuv.linesize[2]};
        sws_scale(band.scaler.get(), source, sourceStrides, 0, band.height, target, yuv.linesize);
    }

    // An image of another size, scaled bicubically; the scaler is kept while the size stays.
    void convertScaled(AVFrame& yuv, const std::uint8_t* bgra, int bytesPerRow, int sourceWidth, int sourceHeight) {
        if (!scaler || scalerWidth != sourceWidth || scalerHeight != sourceHeight) {
            scaler.reset(sws_getContext(sourceWidth, sourceHeight, AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_YUV420P,
                                        SWS_BICUBIC, nullptr, nullptr, nullptr));
            if (!scaler) {
                throw MediaError("sws_getContext", AVERROR(EINVAL));
            }
            useBT709(scaler.get());
            scalerWidth = sourceWidth;
            scalerHeight = sourceHeight;
        }
        const std::uint8_t* const source[] = {bgra};
        const int sourceStrides[] = {bytesPerRow};
        sws_scale(scaler.get(), source, sourceStrides, 0, sourceHeight, yuv.data, yuv.linesize);
    }

    // Makes every frame of the pool and converts a picture into each, so that the first
    // frames of a recording find their memory touched and the band threads awake.
    void warmUp() {
        const std::vector<std::uint8_t> grey(static_cast<std::size_t>(width) * height * 4, 0x80);
        std::vector<std::shared_ptr<AVFrame>> frames;
        for (int made = 0; made < capacity; ++made) {
            std::shared_ptr<AVFrame> frame = pool->take();
            checkMedia(av_frame_make_writable(frame.get()), "av_frame_make_writable");
            pieces->run(bands.size(),
                        [&](std::size_t band) { convertBand(*frame, bands[band], grey.data(), width * 4); });
            frames.push_back(std::move(frame));
        }
    }

    const int width;
    const int height;
    const int capacity;
    std::shared_ptr<FramePool> pool;
    std::vector<Band> bands;
    std::vector<std::unique_ptr<SerialQueue>> helpers;
    std::size_t nextHelper = 0;
    std::optional<ParallelPieces> pieces;
    ScalerPtr scaler;
    int scalerWidth = 0;
    int scalerHeight = 0;
    // The frame with the overlays drawn, when there are any.
    std::vector<std::uint8_t> overlayCopy;
};

// ---------------------------------------------------------------------------------------
// Writer: the file, the H.264 encoder and the sound tracks of one recording.

struct ScreenRecordLiveEncoder::Writer {
    Writer(std::unique_ptr<WritableFile> output) : file(std::move(output)) {}

    void finish() {
        video->finish();
        for (auto& [source, track] : audio) {
            track->finish();
        }
        file.finish();
    }

    Mp4Writer file;
    std::optional<H264TrackWriter> video;
    // Declared after `file`, which they write to, so they go first.
    std::map<AudioSource, std::unique_ptr<AacTrackWriter>> audio;
};

// ---------------------------------------------------------------------------------------
// ScreenRecordLiveEncoder

ScreenRecordLiveEncoder::ScreenRecordLiveEncoder(FileSystem& files) : files_(files) {}

ScreenRecordLiveEncoder::~ScreenRecordLiveEncoder() {
    // Conversions still queued are dropped rather than waited for.
    convertQueue_.sync([this] {
        if (converter_) {
            converter_->pool->close();
        }
    });
}

int ScreenRecordLiveEncoder::channelCount(AudioSource source) { return source == AudioSource::system ? 2 : 1; }

void ScreenRecordLiveEncoder::start(int width, int height, int fps, std::int64_t bitrate, const fs::path& fileURL,
                                    const std::set<AudioSource>& audioSources, WriterStopped onStopped) {
    queue_.sync([&] { startOnQueue(width, height, fps, bitrate, fileURL, audioSources, std::move(onStopped)); });
}

void ScreenRecordLiveEncoder::startOnQueue(int width, int height, int fps, std::int64_t bitrate,
                                           const fs::path& fileURL, const std::set<AudioSource>& audioSources,
                                           WriterStopped onStopped) {
    if (files_.status(fileURL)) {
        files_.remove(fileURL);
    }
    width_ = H264TrackWriter::evenSide(width);
    height_ = H264TrackWriter::evenSide(height);
    outputURL_ = fileURL;
    t0_.reset();
    lastPTS_ = 0;
    finished_ = false;
    framesWritten_ = 0;
    writerError_.reset();
    inputStopped_ = false;
    onStopped_ = std::move(onStopped);

    // Created here rather than by libavformat, which would make it 0644.
    std::unique_ptr<Writer> writer;
    try {
        writer = std::make_unique<Writer>(files_.createExclusive(fileURL, 0600));
    } catch (const MediaError& error) {
        throw EncoderError::writerFailed(writeFailureText(error));
    }
    // A disk without room for the file's end now has no room for a recording either.
    writer->file.keepSpaceAhead();
    if (writer->file.outOfSpace()) {
        throw EncoderError::writerFailed(fileErrorText(ENOSPC));
    }
    const int processors = ParallelPieces::allowedProcessors();
    std::shared_ptr<Converter> converter;
    try {
        const H264TrackWriter::Settings video{width_,
                                              height_,
                                              fps,
                                              bitrate,
                                              AVRational{1, kTicksPerSecond},
                                              encoderThreads(width_, height_, fps, processors)};
        writer->video.emplace(writer->file, video);
        writer->video->warmUp();
        converter = std::make_shared<Converter>(width_, height_, pendingFrames(width_, height_, fps), processors);
        converter->warmUp();
    } catch (const MediaError&) {
        throw EncoderError::writerFailed("无法创建视频写入器。");
    }
    for (const AudioSource source : kAudioSources) {
        if (!audioSources.contains(source)) {
            continue;
        }
        try {
            writer->audio[source] =
                std::make_unique<AacTrackWriter>(writer->file, channelCount(source), audioBitrate(source));
        } catch (const MediaError&) {
            throw EncoderError::writerFailed("无法创建音频写入器。");
        }
    }
    try {
        writer->file.writeHeader();
    } catch (const MediaError& error) {
        throw EncoderError::writerFailed(writeFailureText(error));
    }
    writer_ = std::move(writer);
    started_ = true;
    // Queued before the gate opens, so ahead of every frame.
    convertQueue_.async([this, converter] { converter_ = converter; });
    appendGate_.open();
}

bool ScreenRecordLiveEncoder::acceptsFrames() const { return started_ && !finished_ && !inputStopped_ && writer_; }

bool ScreenRecordLiveEncoder::fitsDirectly(const PixelBuffer& frame, const Converter& converter) {
    return frame.pixels != nullptr && frame.pixelFormat == PixelBuffer::kBGRA && frame.width == converter.width &&
           frame.height == converter.height && frame.bytesPerRow >= converter.width * 4;
}

bool ScreenRecordLiveEncoder::append(PixelBuffer frame, double elapsed) {
    return append(std::move(frame), elapsed, nullptr);
}

bool ScreenRecordLiveEncoder::append(PixelBuffer frame, double elapsed, DrawOverlay drawOverlay) {
    if (!appendGate_.tryAcquire()) {
        return false;
    }
    convertQueue_.async([this, frame = std::move(frame), elapsed, drawOverlay = std::move(drawOverlay),
                         queuedAt = Timing::wallSeconds()] {
        Timing::add(Stage::queue, Timing::wallSeconds() - queuedAt, 0);
        if (converter_ && fitsDirectly(frame, *converter_)) {
            if (!drawOverlay) {
                convertAndSend(frame.pixels, frame.bytesPerRow, frame.width, frame.height, elapsed);
            } else {
                // The captured buffer is never written to: the overlay goes on our own copy.
                std::vector<std::uint8_t>& copy = converter_->overlayCopy;
                const auto rowBytes = static_cast<std::size_t>(frame.width) * 4;
                {
                    const Timing::Scope timing(Stage::overlay);
                    copy.resize(rowBytes * static_cast<std::size_t>(frame.height));
                    for (int row = 0; row < frame.height; ++row) {
                        std::memcpy(copy.data() + rowBytes * static_cast<std::size_t>(row),
                                    frame.pixels + static_cast<std::ptrdiff_t>(row) * frame.bytesPerRow, rowBytes);
                    }
                    drawOverlay(copy.data(), static_cast<int>(rowBytes), frame.width, frame.height);
                }
                convertAndSend(copy.data(), static_cast<int>(rowBytes), frame.width, frame.height, elapsed);
            }
        }
        appendGate_.release();
    });
    return true;
}

void ScreenRecordLiveEncoder::appendReserved(PixelBuffer image, double elapsed) {
    convertQueue_.async([this, image = std::move(image), elapsed, queuedAt = Timing::wallSeconds()] {
        Timing::add(Stage::queue, Timing::wallSeconds() - queuedAt, 0);
        if (converter_ && image.pixels != nullptr && image.pixelFormat == PixelBuffer::kBGRA && image.width > 0 &&
            image.height > 0 && image.bytesPerRow >= image.width * 4) {
            convertAndSend(image.pixels, image.bytesPerRow, image.width, image.height, elapsed);
        }
        appendGate_.release();
    });
}

void ScreenRecordLiveEncoder::convertAndSend(const std::uint8_t* bgra, int bytesPerRow, int sourceWidth,
                                             int sourceHeight, double elapsed) {
    std::shared_ptr<AVFrame> yuv;
    {
        // Time spent waiting for the encoder to give a frame back.
        const double waitingSince = Timing::wallSeconds();
        yuv = converter_->pool->take();
        Timing::add(Stage::queue, Timing::wallSeconds() - waitingSince, 0);
    }
    if (!yuv) {
        return;
    }
    try {
        // The encoder lets go of a frame when it has copied it; this only makes sure.
        checkMedia(av_frame_make_writable(yuv.get()), "av_frame_make_writable");
        converter_->convert(bgra, bytesPerRow, sourceWidth, sourceHeight, *yuv);
    } catch (const MediaError&) {
        // A scaler that cannot be made for this size: the frame is lost.
        return;
    }
    // Queued before the gate slot is given back, so a frame and what follows it on the
    // caller's side (its sound, a finish) reach the writer in that order.
    queue_.async([this, yuv = std::move(yuv), elapsed] { encodeFrame(*yuv, elapsed); });
}

void ScreenRecordLiveEncoder::encodeFrame(AVFrame& yuv, double elapsed) {
    if (!acceptsFrames()) {
        return;
    }
    if (!t0_) {
        t0_ = elapsed;
    }
    // On the tick at or before the time the frame was read, never after it: rounded up, a
    // frame read in the last moments before a recording's end would stand at the end. (The
    // nudge keeps a time that is a whole number of ticks on its tick.)
    std::int64_t pts = static_cast<std::int64_t>(std::floor(std::max(elapsed - *t0_, 0.0) * kTicksPerSecond + 1e-6));
    if (pts <= lastPTS_) {
        pts = lastPTS_ + 1;
    }
    try {
        yuv.pts = pts;
        writer_->video->encode(yuv);
    } catch (const MediaError& error) {
        failWriter(writeFailureText(error));
        return;
    }
    lastPTS_ = pts;
    ++framesWritten_;
    stopWhenOutOfSpace();
}

void ScreenRecordLiveEncoder::appendAudio(std::vector<std::int16_t> samples, AudioSource source, double hostTime,
                                          double sessionStartUptime) {
    // Through the conversion queue, behind the frames appended before it: sound that
    // comes after the first frame is never taken for sound before it.
    convertQueue_.async([this, samples = std::move(samples), source, hostTime, sessionStartUptime]() mutable {
        queue_.async([this, samples = std::move(samples), source, hostTime, sessionStartUptime] {
            appendAudioOnQueue(samples, source, hostTime, sessionStartUptime);
        });
    });
}

void ScreenRecordLiveEncoder::appendAudioOnQueue(const std::vector<std::int16_t>& samples, AudioSource source,
                                                 double hostTime, double sessionStartUptime) {
    if (!acceptsFrames() || !t0_) {
        return;
    }
    const auto track = writer_->audio.find(source);
    if (track == writer_->audio.end()) {
        return;
    }
    const int channels = track->second->channels();
    const auto count = static_cast<std::int64_t>(samples.size()) / channels;
    if (count == 0 || samples.size() % static_cast<std::size_t>(channels) != 0) {
        return;
    }
    // The sound's time line starts with the first video frame.
    const double offset = hostTime - (sessionStartUptime + *t0_);
    if (!std::isfinite(offset)) {
        return;
    }
    const std::int64_t position = std::llround(offset * AacTrackWriter::kSampleRate);
    const std::int64_t early = std::clamp<std::int64_t>(-position, 0, count);
    if (early == count) {
        return;
    }
    try {
        track->second->append(std::span(samples).subspan(static_cast<std::size_t>(early * channels)), position + early);
    } catch (const MediaError& error) {
        failWriter(writeFailureText(error));
        return;
    }
    stopWhenOutOfSpace();
}

void ScreenRecordLiveEncoder::failWriter(const std::string& message) {
    finished_ = true;
    writerError_ = message;
    stopTakingInput(message);
}

void ScreenRecordLiveEncoder::stopWhenOutOfSpace() {
    if (writer_ && writer_->file.outOfSpace()) {
        stopTakingInput(fileErrorText(ENOSPC));
    }
}

void ScreenRecordLiveEncoder::stopTakingInput(const std::string& reason) {
    if (std::exchange(inputStopped_, true)) {
        return;
    }
    if (onStopped_) {
        onStopped_(reason);
    }
}

void ScreenRecordLiveEncoder::finish(FinishCompletion completion) {
    appendGate_.close();
    // Through the conversion queue, so that every frame accepted before reaches the writer
    // first.
    convertQueue_.async([this, completion = std::move(completion)]() mutable {
        converter_.reset();
        queue_.async([this, completion = std::move(completion)] { finishOnQueue(completion); });
    });
}

void ScreenRecordLiveEncoder::finishOnQueue(const FinishCompletion& completion) {
    onStopped_ = nullptr;
    const auto fail = [&](const EncoderError& error) { completion(std::nullopt, std::make_exception_ptr(error)); };
    if (started_ && writerError_) {
        // The file stays until cancel removes it, as after any failed finish.
        started_ = false;
        release(std::move(writer_));
        fail(EncoderError::writerFailed(*writerError_));
        return;
    }
    if (!started_ || finished_ || !writer_ || !outputURL_) {
        fail(EncoderError::notStarted());
        return;
    }
    const int frames = framesWritten_;
    finished_ = true;
    started_ = false;
    std::unique_ptr<Writer> writer = std::move(writer_);
    if (frames == 0) {
        release(std::move(writer));
        removeOutput();
        fail(EncoderError::noFramesWritten());
        return;
    }
    Output output;
    output.url = *outputURL_;
    output.duration = std::max(double(lastPTS_) / kTicksPerSecond, 0.0);
    output.startOffset = t0_.value_or(0.0);
    output.framesWritten = frames;
    try {
        writer->finish();
    } catch (const MediaError& error) {
        // Nobody else knows the file any more, so a partial one is removed here.
        release(std::move(writer));
        removeOutput();
        fail(EncoderError::writerFailed(writeFailureText(error)));
        return;
    }
    release(std::move(writer));
    outputURL_.reset();
    completion(std::move(output), nullptr);
}

void ScreenRecordLiveEncoder::cancel() {
    appendGate_.close();
    // A conversion waiting for the encoder to give a frame back stops waiting.
    convertQueue_.async([this] {
        if (converter_) {
            converter_->pool->close();
            converter_.reset();
        }
    });
    queue_.async([this] { cancelOnQueue(); });
}

void ScreenRecordLiveEncoder::cancelOnQueue() {
    onStopped_ = nullptr;
    finished_ = true;
    started_ = false;
    release(std::move(writer_));
    removeOutput();
    framesWritten_ = 0;
}

void ScreenRecordLiveEncoder::release(std::unique_ptr<Writer> writer) {
    if (!writer) {
        return;
    }
    writer.reset();
    // x264's frames were tens of megabytes, freed in pieces that the allocator would keep
    // for the rest of the process; they go back to the system now.
    ::malloc_trim(0);
}

void ScreenRecordLiveEncoder::removeOutput() {
    if (!outputURL_) {
        return;
    }
    try {
        files_.remove(*outputURL_);
    } catch (const FileSystemError&) {
        // A file that cannot be removed is left behind; there is nobody left to tell.
    }
    outputURL_.reset();
}

} // namespace tavrilune
