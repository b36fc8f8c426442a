#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/capture/recording/ScreenRecordMicrophoneCapture.h"
#include "media/module/pulse/PulseAudioCapture.h"
#include "tests/x11/ToneSupport.h"

// These run under scripts/pulse-session: default sink "speakers", default source "mic",
// fed from the sink "mic_feed".

namespace tavrilune {
namespace {

// Fragments gathered on the sound thread, read by the test once enough have come.
class Collector {
public:
    void add(const AudioFragment& fragment) {
        std::lock_guard guard(mutex_);
        fragments_.push_back(fragment);
        changed_.notify_all();
    }
    bool any() {
        std::lock_guard guard(mutex_);
        return !fragments_.empty();
    }
    // Waits (bounded) for the stream to deliver anything: it runs then.
    bool waitForAny() {
        std::unique_lock guard(mutex_);
        return changed_.wait_for(guard, std::chrono::seconds(5), [&] { return !fragments_.empty(); });
    }
    // Waits (bounded) until a fragment holds a loud sample; that fragment's first loud
    // frame with its time.
    std::optional<std::pair<AudioFragment, double>> waitForTone() {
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

TEST(PulseAudioCapture, HearsTheSpeakersInStereoAndTheMicrophoneInMonoOnTheMonotonicClock) {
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
        auto stream = audio.start(
            test.source, [&](const AudioFragment& fragment) { collector.add(fragment); }, nullptr);
        ASSERT_TRUE(stream);
        ASSERT_TRUE(collector.waitForAny());
        const double written = testing::playTone(test.sink, *clock);
        const auto tone = collector.waitForTone();
        ASSERT_TRUE(tone) << "the tone never came back";
        EXPECT_EQ(tone->first.channels, test.channels);
        EXPECT_EQ(tone->first.sampleRate, 48000);
        EXPECT_EQ(tone->first.samples.size() % static_cast<std::size_t>(test.channels), 0u);
        EXPECT_NEAR(tone->second, written, 0.05);
    }
}

// A sink renders as far ahead as its slowest player allows, and a monitor that joins hears
// nothing until the sink renders again: a stream starts only once sound flows, so a
// recording's clock never runs while its sound is still missing.
TEST(PulseAudioCapture, StartsOnceSoundFlowsFromASinkThatRenderedAhead) {
    auto clock = std::make_shared<SystemClock>();
    PulseAudioCapture audio(clock);
    std::atomic<int> playing{0};
    // Half a second in the server: the sinks render that far ahead.
    std::jthread speakers([&] {
        testing::playTone(
            "speakers", *clock, 440, 2, [&] { ++playing; }, 0.5);
    });
    std::jthread microphone([&] {
        testing::playTone(
            "mic_feed", *clock, 1000, 2, [&] { ++playing; }, 0.5);
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (playing < 2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(playing, 2) << "the tones never played";
    for (const AudioSource source : {AudioSource::system, AudioSource::microphone}) {
        Collector collector;
        const auto stream = audio.start(
            source, [&](const AudioFragment& fragment) { collector.add(fragment); }, nullptr);
        ASSERT_TRUE(stream);
        EXPECT_TRUE(collector.any()) << "started before any sound came from source " << static_cast<int>(source);
    }
}

TEST(PulseAudioCapture, RefusesAMonitorAsMicrophoneAndAnAbsentServer) {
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
    EXPECT_FALSE(audio->start(
        AudioSource::system, [](const AudioFragment&) {}, nullptr));
    EXPECT_LT(clock->monotonicSeconds() - before, 3 * PulseAudioCapture::connectTimeoutSeconds);
    setenv("PULSE_SERVER", server.c_str(), 1);
}

} // namespace
} // namespace tavrilune
