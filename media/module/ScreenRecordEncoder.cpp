#include "media/module/ScreenRecordEncoder.h"

#include "media/module/MediaModuleLoader.h"

namespace tavrilune {

void ScreenRecordEncoder::start(int width, int height, int fps, std::int64_t bitrate,
                                const std::filesystem::path& fileURL, const std::set<AudioSource>& audioSources,
                                WriterStopped onStopped) {
    // Loaded outside the lock: a cancel from the main thread never waits for the loader.
    std::unique_ptr<media_module::LiveEncoder> made = mediaModule().makeLiveEncoder(files_);
    media_module::LiveEncoder* encoder = nullptr;
    {
        const std::lock_guard lock(mutex_);
        if (!encoder_) {
            encoder_ = std::move(made);
            // A cancel that came first stays first, as it would on the encoder's queue.
            if (cancelled_) {
                encoder_->cancel();
            }
        }
        encoder = encoder_.get();
    }
    encoder->start(width, height, fps, bitrate, fileURL, audioSources, std::move(onStopped));
}

void ScreenRecordEncoder::finish(FinishCompletion completion) {
    media_module::LiveEncoder* encoder = nullptr;
    {
        const std::lock_guard lock(mutex_);
        encoder = encoder_.get();
    }
    if (!encoder) {
        completion(std::nullopt, std::make_exception_ptr(MediaModuleMissing("no encoder was started")));
        return;
    }
    encoder->finish(std::move(completion));
}

void ScreenRecordEncoder::cancel() {
    const std::lock_guard lock(mutex_);
    cancelled_ = true;
    if (encoder_) {
        encoder_->cancel();
    }
}

} // namespace tavrilune
