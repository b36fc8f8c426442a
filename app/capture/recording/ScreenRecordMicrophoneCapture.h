#pragma once

#include <memory>

#include "app/capture/recording/ScreenRecordAudioSourceCapture.h"

namespace tavrilune {

// The default microphone of one recording: mono 16-bit PCM at 48 kHz, each fragment
// stamped on the monotonic clock, on the queue "local.tavrilune.screenrecord.microphone".
// There is no microphone permission on Linux, so access means a sound server that answers
// and a default input that is a real input.
class ScreenRecordMicrophoneCapture final : public ScreenRecordAudioSourceCapture {
public:
    explicit ScreenRecordMicrophoneCapture(std::shared_ptr<AudioCapture> audio);

    // The same answer as prepare: nobody is ever asked.
    static bool requestAccess(AudioCapture& audio);
};

} // namespace tavrilune
