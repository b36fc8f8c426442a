#include "app/capture/recording/ScreenRecordMicrophoneCapture.h"

namespace tavrilune {

ScreenRecordMicrophoneCapture::ScreenRecordMicrophoneCapture(std::shared_ptr<AudioCapture> audio)
    : audio_(std::move(audio))
{
}

ScreenRecordMicrophoneCapture::~ScreenRecordMicrophoneCapture()
{
    stop();
    // The stream's handler points at this object: end it before the members go.
    queue_.sync([this] { stream_.reset(); });
}

bool ScreenRecordMicrophoneCapture::prepare()
{
    return audio_->prepare(AudioSource::microphone);
}

void ScreenRecordMicrophoneCapture::start(Handler handler)
{
    {
        std::lock_guard guard(lock_);
        handler_ = std::move(handler);
    }
    queue_.async([this] {
        if (stream_) {
            return;
        }
        stream_ = audio_->start(AudioSource::microphone, [this](const AudioFragment& fragment) { deliver(fragment); });
    });
}

void ScreenRecordMicrophoneCapture::stop()
{
    {
        std::lock_guard guard(lock_);
        handler_ = nullptr;
    }
    queue_.async([this] { stream_.reset(); });
}

bool ScreenRecordMicrophoneCapture::requestAccess(AudioCapture& audio)
{
    return audio.prepare(AudioSource::microphone);
}

void ScreenRecordMicrophoneCapture::deliver(const AudioFragment& fragment)
{
    // Called outside the lock: a slow handler must not hold up stop().
    Handler handler;
    {
        std::lock_guard guard(lock_);
        handler = handler_;
    }
    if (handler) {
        handler(fragment);
    }
}

} // namespace tavrilune
