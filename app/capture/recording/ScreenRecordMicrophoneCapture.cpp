#include "app/capture/recording/ScreenRecordMicrophoneCapture.h"

namespace tavrilune {

ScreenRecordMicrophoneCapture::ScreenRecordMicrophoneCapture(std::shared_ptr<AudioCapture> audio)
    : ScreenRecordAudioSourceCapture(std::move(audio), AudioSource::microphone,
                                     "local.tavrilune.screenrecord.microphone") {}

bool ScreenRecordMicrophoneCapture::requestAccess(AudioCapture& audio) {
    return audio.prepare(AudioSource::microphone);
}

} // namespace tavrilune
