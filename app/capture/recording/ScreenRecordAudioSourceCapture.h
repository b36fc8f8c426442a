#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "core/support/SerialQueue.h"
#include "media/module/AudioCapture.h"

namespace tavrilune {

// One sound source of a recording, opened and closed on a queue of its own so that the
// sound server is never waited for on the main thread. Fragments reach the handler on
// the sound thread, each stamped on the monotonic clock.
class ScreenRecordAudioSourceCapture {
public:
    using Handler = std::function<void(const AudioFragment&)>;

    ScreenRecordAudioSourceCapture(std::shared_ptr<AudioCapture> audio, AudioSource source, const char* queueLabel);
    ~ScreenRecordAudioSourceCapture();
    ScreenRecordAudioSourceCapture(const ScreenRecordAudioSourceCapture&) = delete;
    ScreenRecordAudioSourceCapture& operator=(const ScreenRecordAudioSourceCapture&) = delete;

    // Whether the source can be recorded; blocks for at most a couple of seconds, so
    // await it off the main thread. Never asks anyone.
    bool prepare();
    // Installs the handler and opens the source on the queue; `onOpened` then runs there,
    // told whether the source could be opened. `onLost` runs once, on the sound thread,
    // when the open source ends by itself before stop().
    void start(Handler handler, std::function<void(bool opened)> onOpened = nullptr,
               std::function<void()> onLost = nullptr);
    // Fragments arriving once this returns are dropped; the stream ends on the queue.
    void stop();

private:
    void deliver(const AudioFragment& fragment);
    void lost();

    std::shared_ptr<AudioCapture> audio_;
    AudioSource source_;
    std::mutex lock_;
    Handler handler_;
    std::function<void()> onLost_;
    // Touched only on the queue.
    std::unique_ptr<AudioStream> stream_;
    SerialQueue queue_;
};

} // namespace tavrilune
