#pragma once

#include <pulse/error.h>
#include <pulse/sample.h>
#include <pulse/simple.h>
#include <pulse/timeval.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <numbers>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/support/Clock.h"
#include "media/module/AudioCapture.h"

namespace tavrilune::testing {

// Plays a sine into a sink of the private sound server and returns the monotonic time at
// which its first loud frame (above 3000) was written. `beforeWrite` runs once the stream
// is open, just before the sound is written. The server holds `bufferSeconds` of it: the
// least, 10 ms, makes the time of the first frame exact; a steady tone that must not break
// while the test process waits for a core asks for more.
inline double playTone(const char* sink, const Clock& clock, double frequency = 440, double seconds = 0.2,
                       const std::function<void()>& beforeWrite = {}, double bufferSeconds = 0.01) {
    const pa_sample_spec format{PA_SAMPLE_S16LE, 48000, 1};
    pa_buffer_attr attributes{
        static_cast<std::uint32_t>(-1),
        static_cast<std::uint32_t>(pa_usec_to_bytes(static_cast<pa_usec_t>(bufferSeconds * PA_USEC_PER_SEC), &format)),
        static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1)};
    int error = 0;
    pa_simple* player =
        pa_simple_new(nullptr, "tone", PA_STREAM_PLAYBACK, sink, "tone", &format, nullptr, &attributes, &error);
    if (player == nullptr) {
        ADD_FAILURE() << "cannot play: " << pa_strerror(error);
        return 0;
    }
    std::vector<std::int16_t> tone(static_cast<std::size_t>(48000 * seconds));
    for (std::size_t i = 0; i < tone.size(); ++i) {
        tone[i] = static_cast<std::int16_t>(
            12000 * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / 48000));
    }
    // The sine starts at 0; the first loud frame comes a few samples in.
    std::size_t firstLoud = 0;
    while (std::abs(tone[firstLoud]) <= 3000) {
        ++firstLoud;
    }
    if (beforeWrite) {
        beforeWrite();
    }
    const double written = clock.monotonicSeconds() + static_cast<double>(firstLoud) / 48000;
    pa_simple_write(player, tone.data(), tone.size() * sizeof(std::int16_t), &error);
    pa_simple_drain(player, &error);
    pa_simple_free(player);
    return written;
}

// An idle null sink renders in blocks of up to two seconds, so a sound played within two
// seconds of the first monitor stream reaches the monitor that much late. Records both
// sources until sound flows from each, and keeps recording while the result lives, so
// that a test measures the program and not the sinks waking.
[[nodiscard]] inline std::vector<std::unique_ptr<AudioStream>> wakeSoundServer(AudioCapture& audio) {
    struct Flow {
        std::mutex mutex;
        std::condition_variable arrived;
        int flowing = 0;
    };
    auto flow = std::make_shared<Flow>();
    std::vector<std::unique_ptr<AudioStream>> streams;
    for (const AudioSource source : {AudioSource::system, AudioSource::microphone}) {
        auto first = std::make_shared<bool>(true);
        streams.push_back(audio.start(
            source,
            [flow, first](const AudioFragment&) {
                std::lock_guard guard(flow->mutex);
                flow->flowing += std::exchange(*first, false) ? 1 : 0;
                flow->arrived.notify_all();
            },
            nullptr));
        EXPECT_TRUE(streams.back()) << "no sound server";
    }
    std::unique_lock guard(flow->mutex);
    EXPECT_TRUE(flow->arrived.wait_for(guard, std::chrono::seconds(10), [&] { return flow->flowing == 2; }));
    return streams;
}

} // namespace tavrilune::testing
