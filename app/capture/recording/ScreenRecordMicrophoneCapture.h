#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "app/platform/AudioCapture.h"
#include "core/support/SerialQueue.h"

namespace tavrilune {

// The default microphone of one recording: mono 16-bit PCM at 48 kHz, each fragment
// stamped on the monotonic clock. There is no microphone permission on Linux, so access
// means a sound server that answers and a default input that is a real input.
class ScreenRecordMicrophoneCapture {
public:
    using Handler = std::function<void(const AudioFragment&)>;

    explicit ScreenRecordMicrophoneCapture(std::shared_ptr<AudioCapture> audio);
    ~ScreenRecordMicrophoneCapture();

    // Whether the microphone can be recorded; blocks for at most a couple of seconds, so
    // await it off the main thread. Never asks anyone.
    bool prepare();
    // Installs the handler and starts recording on the microphone queue; the handler runs
    // on the sound thread.
    void start(Handler handler);
    // Fragments arriving once this returns are dropped; the stream ends on the queue.
    void stop();

    // The same answer as prepare: nobody is ever asked.
    static bool requestAccess(AudioCapture& audio);

private:
    void deliver(const AudioFragment& fragment);

    std::shared_ptr<AudioCapture> audio_;
    std::mutex lock_;
    Handler handler_;
    // Touched only on the queue.
    std::unique_ptr<AudioStream> stream_;
    SerialQueue queue_{"local.tavrilune.screenrecord.microphone"};
};

} // namespace tavrilune
