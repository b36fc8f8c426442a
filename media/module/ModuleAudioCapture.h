#pragma once

#include <memory>
#include <mutex>

#include "media/module/AudioCapture.h"

namespace tavrilune {

class Clock;

// The sound server's client of the media module, made on the first prepare or start (both
// run off the main thread). Without the module no source can be recorded.
class ModuleAudioCapture final : public AudioCapture {
public:
    explicit ModuleAudioCapture(std::shared_ptr<const Clock> clock) : clock_(std::move(clock)) {}

    bool prepare(AudioSource source) override;
    std::unique_ptr<AudioStream> start(AudioSource source, std::function<void(const AudioFragment&)> handler,
                                       std::function<void()> onLost) override;

private:
    // Nothing when the module cannot be loaded; then it is looked for again next time.
    AudioCapture* capture();

    std::shared_ptr<const Clock> clock_;
    std::mutex mutex_;
    std::unique_ptr<AudioCapture> capture_;
};

} // namespace tavrilune
