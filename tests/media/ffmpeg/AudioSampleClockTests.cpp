#include "media/ffmpeg/AudioSampleClock.h"

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

TEST(AudioSampleClockTest, FillsGapsAndDropsOverlapsAboveOneFrameAndClosesJitter) {
    const struct {
        const char* name;
        std::int64_t position, count, silence, skip, end;
    } steps[] = {
        {"first buffer late by less than a frame", 1000, 480, 0, 0, 480},
        {"jitter of exactly one frame closes up", 480 + 1024, 480, 0, 0, 960},
        {"a longer gap becomes silence", 960 + 1025, 480, 1025, 0, 2465},
        {"an overlap of exactly one frame closes up", 2465 - 1024, 480, 0, 0, 2945},
        {"a longer overlap loses its first samples", 2945 - 1025, 1100, 0, 1025, 3020},
        {"a buffer wholly inside what is queued is dropped", 100, 480, 0, 480, 3020},
    };
    AudioSampleClock clock;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const auto placement = clock.place(step.position, step.count);
        EXPECT_EQ(placement.silence, step.silence);
        EXPECT_EQ(placement.skip, step.skip);
        EXPECT_EQ(clock.end(), step.end);
    }
}

} // namespace
} // namespace tavrilune
