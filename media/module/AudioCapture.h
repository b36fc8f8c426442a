#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tavrilune {

enum class AudioSource {
    // What the speakers play: stereo.
    system,
    // The default input, when it is a real input and not a speaker's monitor: mono.
    microphone,
};

// About 20 ms of signed 16-bit little-endian PCM at 48 kHz, channels interleaved.
struct AudioFragment {
    std::vector<std::int16_t> samples;
    int channels = 0;
    int sampleRate = 0;
    // Clock::monotonicSeconds() when the first frame of the fragment was captured.
    double time = 0;
};

// Recording stops when the stream is destroyed; the handler is never called after that.
class AudioStream {
public:
    virtual ~AudioStream() = default;
};

// Sound the desktop plays or hears. prepare and start block for a bounded time (at most a
// couple of seconds without a sound server), so call them off the main thread. Handlers
// run on the sound thread and must return quickly.
class AudioCapture {
public:
    virtual ~AudioCapture() = default;

    // Whether the source can be recorded now.
    virtual bool prepare(AudioSource source) = 0;
    // A running stream, returned once its sound flows (or its bounded wait ends), or
    // nothing when the source cannot be recorded. `onLost` runs once, on the sound thread,
    // should the stream end by itself (the sound server gone); no fragment follows it.
    virtual std::unique_ptr<AudioStream> start(AudioSource source, std::function<void(const AudioFragment&)> handler,
                                               std::function<void()> onLost) = 0;
};

} // namespace tavrilune
