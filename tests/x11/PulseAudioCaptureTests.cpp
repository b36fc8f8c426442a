#include <pulse/error.h>
#include <pulse/simple.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/capture/recording/ScreenRecordMicrophoneCapture.h"
#include "app/platform/linux/PulseAudioCapture.h"

// These run under scripts/pulse-session: default sink "speakers", default source "mic",
// fed from the sink "mic_feed".

namespace tavrilune {
namespace {

// Fragments gathered on the sound thread, read by the test once enough have come.
class Collector {
public:
    void add(const AudioFragment& fragment)
    {
        std::lock_guard guard(mutex_);
        fragments_.push_back(fragment);
        changed_.notify_all();
    }
    // Waits (bounded) for the stream to deliver anything: it runs then.
    bool waitForAny()
    {
        std::unique_lock guard(mutex_);
        return changed_.wait_for(guard, std::chrono::seconds(5), [&] { return !fragments_.empty(); });
    }
    // Waits (bounded) until a fragment holds a loud sample; that fragment's first loud
    // frame with its time.
    std::optional<std::pair<AudioFragment, double>> waitForTone()
    {
        std::unique_lock guard(mutex_);
        std::optional<std::pair<AudioFragment, double>> found;
        changed_.wait_for(guard, std::chrono::seconds(5), [&] {
            for (const AudioFragment& fragment : fragments_) {
                for (std::size_t i = 0; i < fragment.samples.size(); ++i) {
                    if (std::abs(fragment.samples[i]) > 3000) {
                        const double frame = static_cast<double>(i / static_cast<std::size_t>(fragment.channels));
                        found = std::make_pair(fragment, fragment.time + frame / fragment.sampleRate);
                        return true;
                    }
                }
            }
            return false;
        });
        return found;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<AudioFragment> fragments_;
};

// Plays 200 ms of a 440 Hz tone into a sink through a low-latency stream; the monotonic
// time at which the tone's first frame was written.
double playTone(const char* sink, const Clock& clock)
{
    const pa_sample_spec format{PA_SAMPLE_S16LE, 48000, 1};
    pa_buffer_attr attributes{static_cast<std::uint32_t>(-1), 960, static_cast<std::uint32_t>(-1),
                              static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1)};
    int error = 0;
    pa_simple* player =
        pa_simple_new(nullptr, "tone", PA_STREAM_PLAYBACK, sink, "tone", &format, nullptr, &attributes, &error);
    if (player == nullptr) {
        ADD_FAILURE() << "cannot play: " << pa_strerror(error);
        return 0;
    }
    std::vector<std::int16_t> tone(48000 / 5);
    for (std::size_t i = 0; i < tone.size(); ++i) {
        tone[i] = static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * 440 * static_cast<double>(i) / 48000));
    }
    // The sine starts at 0; the first loud frame comes a few samples in.
    std::size_t firstLoud = 0;
    while (std::abs(tone[firstLoud]) <= 3000) {
        ++firstLoud;
    }
    const double written = clock.monotonicSeconds() + static_cast<double>(firstLoud) / 48000;
    pa_simple_write(player, tone.data(), tone.size() * sizeof(std::int16_t), &error);
    pa_simple_drain(player, &error);
    pa_simple_free(player);
    return written;
}

TEST(PulseAudioCapture, HearsTheSpeakersInStereoAndTheMicrophoneInMonoOnTheMonotonicClock)
{
    auto clock = std::make_shared<SystemClock>();
    PulseAudioCapture audio(clock);
    struct Case {
        AudioSource source;
        const char* sink;
        int channels;
    };
    for (const Case& test : {Case{AudioSource::system, "speakers", 2}, Case{AudioSource::microphone, "mic_feed", 1}}) {
        SCOPED_TRACE(test.sink);
        ASSERT_TRUE(audio.prepare(test.source));
        Collector collector;
        auto stream = audio.start(test.source, [&](const AudioFragment& fragment) { collector.add(fragment); });
        ASSERT_TRUE(stream);
        ASSERT_TRUE(collector.waitForAny());
        const double written = playTone(test.sink, *clock);
        const auto tone = collector.waitForTone();
        ASSERT_TRUE(tone) << "the tone never came back";
        EXPECT_EQ(tone->first.channels, test.channels);
        EXPECT_EQ(tone->first.sampleRate, 48000);
        EXPECT_EQ(tone->first.samples.size() % static_cast<std::size_t>(test.channels), 0u);
        EXPECT_NEAR(tone->second, written, 0.05);
    }
}

TEST(PulseAudioCapture, RefusesAMonitorAsMicrophoneAndAnAbsentServer)
{
    auto clock = std::make_shared<SystemClock>();
    auto audio = std::make_shared<PulseAudioCapture>(clock);
    EXPECT_TRUE(ScreenRecordMicrophoneCapture::requestAccess(*audio));

    ASSERT_EQ(std::system("pactl set-default-source speakers.monitor"), 0);
    EXPECT_FALSE(ScreenRecordMicrophoneCapture(audio).prepare());
    EXPECT_FALSE(ScreenRecordMicrophoneCapture::requestAccess(*audio));
    EXPECT_TRUE(audio->prepare(AudioSource::system));
    ASSERT_EQ(std::system("pactl set-default-source mic"), 0);

    const std::string server = std::getenv("PULSE_SERVER") != nullptr ? std::getenv("PULSE_SERVER") : "";
    setenv("PULSE_SERVER", "unix:/nonexistent/tavrilune-no-server", 1);
    const double before = clock->monotonicSeconds();
    EXPECT_FALSE(audio->prepare(AudioSource::system));
    EXPECT_FALSE(audio->prepare(AudioSource::microphone));
    EXPECT_FALSE(audio->start(AudioSource::system, [](const AudioFragment&) {}));
    EXPECT_LT(clock->monotonicSeconds() - before, 3 * PulseAudioCapture::connectTimeoutSeconds);
    setenv("PULSE_SERVER", server.c_str(), 1);
}

} // namespace
} // namespace tavrilune
