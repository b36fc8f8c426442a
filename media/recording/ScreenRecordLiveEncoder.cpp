#include "media/recording/ScreenRecordLiveEncoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <future>
#include <map>
#include <optional>
#include <span>

#include <fmt/format.h>

#include "media/ffmpeg/AacTrackWriter.h"
#include "media/ffmpeg/FFmpegPointers.h"
#include "media/ffmpeg/H264TrackWriter.h"
#include "media/ffmpeg/MediaError.h"
#include "media/ffmpeg/Mp4Writer.h"

namespace tavrilune {

namespace fs = std::filesystem;
using AudioSource = ScreenRecordLiveEncoder::AudioSource;
using EncoderError = ScreenRecordLiveEncoder::EncoderError;

namespace {

constexpr int kTicksPerSecond = 600;
// Track order in the file.
constexpr std::array kAudioSources{AudioSource::system, AudioSource::microphone};

std::int64_t audioBitrate(AudioSource source) { return source == AudioSource::system ? 160'000 : 96'000; }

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
// Writer: the file, the H.264 encoder and the sound tracks of one recording.

struct ScreenRecordLiveEncoder::Writer {
    Writer(std::unique_ptr<WritableFile> output) : file(std::move(output)) {}

    void openVideo(int width, int height, int fps, std::int64_t bitrate) {
        video.emplace(file, H264TrackWriter::Settings{width, height, fps, bitrate, AVRational{1, kTicksPerSecond},
                                                      /*realTime=*/true});
        this->width = width;
        this->height = height;
    }

    // Converts BGRA into the track's next frame. A frame of the encoder's size is
    // converted in two bands at once, one of them on `converter`: the conversion is a
    // third of the work and would otherwise keep the encoder's threads waiting.
    AVFrame& convert(const std::uint8_t* bgra, int bytesPerRow, int sourceWidth, int sourceHeight) {
        AVFrame& yuv = video->nextFrame();
        if (sourceWidth != width || sourceHeight != height) {
            convertScaled(yuv, bgra, bytesPerRow, sourceWidth, sourceHeight);
            return yuv;
        }
        if (bands.empty()) {
            // Bands start on even rows, so that each covers whole rows of chroma.
            const int middle = (height / 2) & ~1;
            if (middle > 0) {
                bands.push_back(makeBand(0, middle));
            }
            bands.push_back(makeBand(middle, height));
        }
        if (bands.size() == 1) {
            convertBand(yuv, bands[0], bgra, bytesPerRow);
            return yuv;
        }
        std::promise<void> lowerDone;
        converter.async([&] {
            convertBand(yuv, bands[1], bgra, bytesPerRow);
            lowerDone.set_value();
        });
        convertBand(yuv, bands[0], bgra, bytesPerRow);
        lowerDone.get_future().wait();
        return yuv;
    }

    struct Band {
        ScalerPtr scaler;
        int top = 0;
        int height = 0;
    };

    Band makeBand(int top, int bottom) {
        Band band{ScalerPtr(sws_getContext(width, bottom - top, AV_PIX_FMT_BGRA, width, bottom - top,
                                           AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr)),
                  top, bottom - top};
        if (!band.scaler) {
            throw MediaError("sws_getContext", AVERROR(EINVAL));
        }
        useBT709(band.scaler.get());
        return band;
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

    void finish() {
        video->finish();
        for (auto& [source, track] : audio) {
            track->finish();
        }
        file.finish();
    }

    Mp4Writer file;
    std::optional<H264TrackWriter> video;
    int width = 0;
    int height = 0;
    std::vector<Band> bands;
    ScalerPtr scaler;
    int scalerWidth = 0;
    int scalerHeight = 0;
    SerialQueue converter{"local.tavrilune.screenrecord.live-encoder.convert"};
    // Declared after `file`, which they write to, so they go first.
    std::map<AudioSource, std::unique_ptr<AacTrackWriter>> audio;
};

// ---------------------------------------------------------------------------------------
// ScreenRecordLiveEncoder

ScreenRecordLiveEncoder::ScreenRecordLiveEncoder(FileSystem& files) : files_(files) {}

ScreenRecordLiveEncoder::~ScreenRecordLiveEncoder() = default;

int ScreenRecordLiveEncoder::channelCount(AudioSource source) { return source == AudioSource::system ? 2 : 1; }

void ScreenRecordLiveEncoder::start(int width, int height, int fps, std::int64_t bitrate, const fs::path& fileURL,
                                    const std::set<AudioSource>& audioSources) {
    queue_.sync([&] { startOnQueue(width, height, fps, bitrate, fileURL, audioSources); });
}

void ScreenRecordLiveEncoder::startOnQueue(int width, int height, int fps, std::int64_t bitrate,
                                           const fs::path& fileURL, const std::set<AudioSource>& audioSources) {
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

    // Created here rather than by libavformat, which would make it 0644.
    std::unique_ptr<Writer> writer;
    try {
        writer = std::make_unique<Writer>(files_.createExclusive(fileURL, 0600));
    } catch (const MediaError& error) {
        throw EncoderError::writerFailed(writeFailureText(error));
    }
    try {
        writer->openVideo(width_, height_, fps, bitrate);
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
    appendGate_.open();
}

bool ScreenRecordLiveEncoder::acceptsFrames() const { return started_ && !finished_ && writer_; }

bool ScreenRecordLiveEncoder::fitsDirectly(const PixelBuffer& frame) const {
    return frame.pixels != nullptr && frame.pixelFormat == PixelBuffer::kBGRA && frame.width == width_ &&
           frame.height == height_ && frame.bytesPerRow >= width_ * 4;
}

void ScreenRecordLiveEncoder::append(PixelBuffer frame, double elapsed) {
    if (!appendGate_.tryAcquire()) {
        return;
    }
    queue_.async([this, frame = std::move(frame), elapsed] {
        if (acceptsFrames() && fitsDirectly(frame)) {
            encodeFrame(frame.pixels, frame.bytesPerRow, frame.width, frame.height, elapsed);
        }
        appendGate_.release();
    });
}

void ScreenRecordLiveEncoder::append(PixelBuffer frame, double elapsed, DrawOverlay drawOverlay) {
    if (!appendGate_.tryAcquire()) {
        return;
    }
    queue_.async([this, frame = std::move(frame), elapsed, drawOverlay = std::move(drawOverlay)] {
        if (acceptsFrames() && fitsDirectly(frame)) {
            // The captured buffer is never written to: the overlay goes on our own copy.
            const auto rowBytes = static_cast<std::size_t>(width_) * 4;
            overlayCopy_.resize(rowBytes * static_cast<std::size_t>(height_));
            for (int row = 0; row < height_; ++row) {
                std::memcpy(overlayCopy_.data() + rowBytes * static_cast<std::size_t>(row),
                            frame.pixels + static_cast<std::ptrdiff_t>(row) * frame.bytesPerRow, rowBytes);
            }
            if (drawOverlay) {
                drawOverlay(overlayCopy_.data(), static_cast<int>(rowBytes), width_, height_);
            }
            encodeFrame(overlayCopy_.data(), static_cast<int>(rowBytes), width_, height_, elapsed);
        }
        appendGate_.release();
    });
}

void ScreenRecordLiveEncoder::appendReserved(PixelBuffer image, double elapsed) {
    queue_.async([this, image = std::move(image), elapsed] {
        if (acceptsFrames() && image.pixels != nullptr && image.pixelFormat == PixelBuffer::kBGRA && image.width > 0 &&
            image.height > 0 && image.bytesPerRow >= image.width * 4) {
            encodeFrame(image.pixels, image.bytesPerRow, image.width, image.height, elapsed);
        }
        appendGate_.release();
    });
}

void ScreenRecordLiveEncoder::encodeFrame(const std::uint8_t* bgra, int bytesPerRow, int sourceWidth, int sourceHeight,
                                          double elapsed) {
    if (!t0_) {
        t0_ = elapsed;
    }
    std::int64_t pts = std::llround(std::max(elapsed - *t0_, 0.0) * kTicksPerSecond);
    if (pts <= lastPTS_) {
        pts = lastPTS_ + 1;
    }
    try {
        AVFrame& yuv = writer_->convert(bgra, bytesPerRow, sourceWidth, sourceHeight);
        yuv.pts = pts;
        writer_->video->encode(yuv);
    } catch (const MediaError& error) {
        failWriter(writeFailureText(error));
        return;
    }
    lastPTS_ = pts;
    ++framesWritten_;
}

void ScreenRecordLiveEncoder::appendAudio(std::vector<std::int16_t> samples, AudioSource source, double hostTime,
                                          double sessionStartUptime) {
    queue_.async([this, samples = std::move(samples), source, hostTime, sessionStartUptime] {
        appendAudioOnQueue(samples, source, hostTime, sessionStartUptime);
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
    }
}

void ScreenRecordLiveEncoder::failWriter(const std::string& message) {
    finished_ = true;
    writerError_ = message;
}

void ScreenRecordLiveEncoder::finish(FinishCompletion completion) {
    appendGate_.close();
    queue_.async([this, completion = std::move(completion)] { finishOnQueue(completion); });
}

void ScreenRecordLiveEncoder::finishOnQueue(const FinishCompletion& completion) {
    const auto fail = [&](const EncoderError& error) { completion(std::nullopt, std::make_exception_ptr(error)); };
    if (started_ && writerError_) {
        // The file stays until cancel removes it, as after any failed finish.
        started_ = false;
        writer_.reset();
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
        writer.reset();
        removeOutput();
        fail(EncoderError::noFramesWritten());
        return;
    }
    Output output;
    output.url = *outputURL_;
    output.duration = std::max(double(lastPTS_) / kTicksPerSecond, 0.0);
    output.startOffset = t0_.value_or(0.0);
    try {
        writer->finish();
    } catch (const MediaError& error) {
        // Nobody else knows the file any more, so a partial one is removed here.
        writer.reset();
        removeOutput();
        fail(EncoderError::writerFailed(writeFailureText(error)));
        return;
    }
    outputURL_.reset();
    completion(std::move(output), nullptr);
}

void ScreenRecordLiveEncoder::cancel() {
    appendGate_.close();
    queue_.async([this] { cancelOnQueue(); });
}

void ScreenRecordLiveEncoder::cancelOnQueue() {
    finished_ = true;
    started_ = false;
    writer_.reset();
    removeOutput();
    framesWritten_ = 0;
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
