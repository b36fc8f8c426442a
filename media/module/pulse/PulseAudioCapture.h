#pragma once

#include <memory>

#include "core/support/Clock.h"
#include "media/module/AudioCapture.h"

namespace tavrilune {

// Records through the PulseAudio client library (PipeWire's pulse server works too), one
// threaded main loop per stream: the system sound from the default sink's monitor, the
// microphone from the default source. Fragments are stamped by their place in the stream
// (AudioStreamTimeline), not by when they happen to arrive.
class PulseAudioCapture final : public AudioCapture {
public:
    static constexpr int sampleRate = 48000;
    static constexpr double fragmentSeconds = 0.02;
    static constexpr double connectTimeoutSeconds = 2.0;

    explicit PulseAudioCapture(std::shared_ptr<const Clock> clock);

    bool prepare(AudioSource source) override;
    std::unique_ptr<AudioStream> start(AudioSource source, std::function<void(const AudioFragment&)> handler,
                                       std::function<void()> onLost) override;

private:
    std::shared_ptr<const Clock> clock_;
};

} // namespace tavrilune
