#include "app/platform/IdleMemoryRelease.h"

#include <memory>

#include <gtest/gtest.h>

#include "app/platform/fake/ManualScheduler.h"
#include "core/support/fake/ManualClock.h"

namespace tavrilune {
namespace {

struct IdleMemoryReleaseTest : ::testing::Test {
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>(std::make_shared<ManualClock>());
    bool shown = false;
    int stepsRun = 0;
    IdleMemoryRelease release{scheduler, 30, [this] { return shown; }};

    IdleMemoryReleaseTest() {
        release.addStep([this] { ++stepsRun; });
        release.addStep([this] { ++stepsRun; });
    }
};

TEST_F(IdleMemoryReleaseTest, RunsEveryStepOnceTheDelayAfterTheLastClose) {
    release.windowClosed();
    scheduler->advance(20);
    // Another window closing starts the count again.
    release.windowClosed();
    scheduler->advance(29);
    EXPECT_EQ(stepsRun, 0);
    scheduler->advance(1);
    EXPECT_EQ(stepsRun, 2);
    EXPECT_EQ(release.releases(), 1);

    // Nothing more until something closes again.
    scheduler->advance(600);
    EXPECT_EQ(release.releases(), 1);
    release.windowClosed();
    scheduler->advance(30);
    EXPECT_EQ(release.releases(), 2);
}

TEST_F(IdleMemoryReleaseTest, ReleasesNothingWhileAWindowIsShown) {
    release.windowClosed();
    shown = true;
    scheduler->advance(30);
    EXPECT_EQ(stepsRun, 0);
    // Closing that window counts from its own close.
    shown = false;
    release.windowClosed();
    scheduler->advance(30);
    EXPECT_EQ(release.releases(), 1);
}

} // namespace
} // namespace tavrilune
