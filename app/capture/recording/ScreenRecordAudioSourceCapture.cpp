#include "app/capture/recording/ScreenRecordAudioSourceCapture.h"

#include <utility>

namespace tavrilune {

ScreenRecordAudioSourceCapture::ScreenRecordAudioSourceCapture(std::shared_ptr<AudioCapture> audio, AudioSource source,
                                                               const char* queueLabel)
    : audio_(std::move(audio)), source_(source), queue_(queueLabel) {}

ScreenRecordAudioSourceCapture::~ScreenRecordAudioSourceCapture() {
    stop();
    // The stream's handler points at this object: end it before the members go.
    queue_.sync([this] { stream_.reset(); });
}

bool ScreenRecordAudioSourceCapture::prepare() { return audio_->prepare(source_); }

void ScreenRecordAudioSourceCapture::start(Handler handler, std::function<void(bool opened)> onOpened,
                                           std::function<void()> onLost) {
    {
        std::lock_guard guard(lock_);
        handler_ = std::move(handler);
        onLost_ = std::move(onLost);
    }
    queue_.async([this, onOpened = std::move(onOpened)] {
        if (!stream_) {
            stream_ = audio_->start(
                source_, [this](const AudioFragment& fragment) { deliver(fragment); }, [this] { lost(); });
        }
        if (onOpened) {
            onOpened(stream_ != nullptr);
        }
    });
}

void ScreenRecordAudioSourceCapture::stop() {
    {
        std::lock_guard guard(lock_);
        handler_ = nullptr;
        onLost_ = nullptr;
    }
    queue_.async([this] { stream_.reset(); });
}

void ScreenRecordAudioSourceCapture::lost() {
    std::function<void()> onLost;
    {
        std::lock_guard guard(lock_);
        onLost = std::exchange(onLost_, nullptr);
    }
    if (onLost) {
        onLost();
    }
}

void ScreenRecordAudioSourceCapture::deliver(const AudioFragment& fragment) {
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
