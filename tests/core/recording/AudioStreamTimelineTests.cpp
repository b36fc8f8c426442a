#include "core/recording/AudioStreamTimeline.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

constexpr int kRate = 48000;
constexpr std::int64_t kFragment = 960; // 20 ms
constexpr double kFragmentSeconds = 0.02;
constexpr double kHeard = 1000.0; // when the stream's first frame was heard

// The stamps of `count` fragments of 20 ms, fragment k heard at kHeard + 0.02 k and
// arriving `delay(k)` later.
std::vector<double> stampAll(int count, const std::function<double(int)>& delay) {
    AudioStreamTimeline timeline(kRate);
    std::vector<double> stamps;
    for (int k = 0; k < count; ++k) {
        stamps.push_back(timeline.stamp(kHeard + k * kFragmentSeconds + delay(k), kFragment));
    }
    return stamps;
}

TEST(AudioStreamTimeline, StampsFragmentsEndToEndHoweverLateTheyArrive) {
    // Delays as a loaded machine gives them: most small, some of a tenth of a second, and a
    // stall after which ten fragments come in at once.
    const auto delay = [](int k) {
        if (k >= 100 && k <= 110) {
            return (110 - k) * kFragmentSeconds + 0.003;
        }
        return k % 7 == 0 ? 0.0 : 0.001 * ((k * 37) % 120);
    };
    const std::vector<double> stamps = stampAll(300, delay);
    for (int k = 0; k < 300; ++k) {
        ASSERT_NEAR(stamps[k], kHeard + k * kFragmentSeconds, 1e-9) << "fragment " << k;
    }
}

TEST(AudioStreamTimeline, MovesOnlyForEarlierArrivalsAndForTimeTheStreamLost) {
    const struct {
        const char* name;
        std::function<double(int)> delay;
        // Fragment, and how much later than it was heard it is stamped.
        std::vector<std::pair<int, double>> offsets;
    } cases[] = {
        {"an early arrival pulls the line back at once",
         [](int k) { return k == 0 ? 0.04 : 0.0; },
         {{0, 0.04}, {1, 0.0}, {50, 0.0}}},
        {"lateness within a busy machine's delays never moves it",
         [](int k) { return k == 0 ? 0.0 : 0.029; },
         {{1, 0.0}, {99, 0.0}}},
        {"lateness that lasts a quarter second is time the stream lost",
         [](int k) { return k < 50 ? 0.0 : 0.3 + 0.001 * (k % 3); },
         {{49, 0.0}, {62, 0.0}, {63, 0.3}, {99, 0.3}}},
        {"lateness broken by one timely arrival is a delay",
         [](int k) { return k >= 50 && k != 60 ? 0.3 : 0.0; },
         {{63, 0.0}, {73, 0.0}, {74, 0.3}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const std::vector<double> stamps = stampAll(100, test.delay);
        for (const auto& [k, offset] : test.offsets) {
            EXPECT_NEAR(stamps[k], kHeard + k * kFragmentSeconds + offset, 1e-9) << "fragment " << k;
        }
    }
}

TEST(AudioStreamTimeline, StampsWhatFollowsASkippedStretchAfterIt) {
    AudioStreamTimeline timeline(kRate);
    EXPECT_DOUBLE_EQ(timeline.stamp(kHeard, kFragment), kHeard);
    timeline.skip(4800);
    EXPECT_NEAR(timeline.stamp(kHeard + 0.12, kFragment), kHeard + 0.12, 1e-9);
}

} // namespace
} // namespace tavrilune
