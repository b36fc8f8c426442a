#include "media/module/ModuleAudioCapture.h"

#include "media/module/MediaModuleLoader.h"

namespace tavrilune {

AudioCapture* ModuleAudioCapture::capture() {
    const std::lock_guard lock(mutex_);
    if (!capture_) {
        try {
            capture_ = mediaModule().makeAudioCapture(clock_);
        } catch (const MediaModuleMissing&) {
            return nullptr;
        }
    }
    return capture_.get();
}

bool ModuleAudioCapture::prepare(AudioSource source) {
    AudioCapture* const inner = capture();
    return inner && inner->prepare(source);
}

std::unique_ptr<AudioStream> ModuleAudioCapture::start(AudioSource source,
                                                       std::function<void(const AudioFragment&)> handler,
                                                       std::function<void()> onLost) {
    AudioCapture* const inner = capture();
    return inner ? inner->start(source, std::move(handler), std::move(onLost)) : nullptr;
}

} // namespace tavrilune
