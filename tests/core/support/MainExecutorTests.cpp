#include "core/support/MainExecutor.h"
#include "core/support/fake/ManualExecutor.h"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

TEST(ManualExecutorTest, RunsNothingUntilDrainedThenEverythingInOrder) {
    ManualExecutor executor;
    std::vector<int> ran;
    executor.post([&] {
        ran.push_back(1);
        executor.post([&] { ran.push_back(3); });
    });
    executor.post([&] { ran.push_back(2); });
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(executor.pendingCount(), 2u);

    EXPECT_EQ(executor.drain(), 3);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(executor.pendingCount(), 0u);
    EXPECT_EQ(executor.drain(), 0);
}

TEST(ManualExecutorTest, RunOneTakesTheOldestJob) {
    ManualExecutor executor;
    std::vector<int> ran;
    EXPECT_FALSE(executor.runOne());
    executor.post([&] { ran.push_back(1); });
    executor.post([&] { ran.push_back(2); });
    EXPECT_TRUE(executor.runOne());
    EXPECT_EQ(ran, std::vector<int>{1});
    EXPECT_EQ(executor.pendingCount(), 1u);
}

TEST(ManualExecutorTest, AcceptsJobsFromOtherThreads) {
    ManualExecutor executor;
    int ran = 0;
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t) {
        posters.emplace_back([&] {
            for (int i = 0; i < 250; ++i) {
                executor.post([&] { ++ran; });
            }
        });
    }
    for (auto& poster : posters) {
        poster.join();
    }
    EXPECT_EQ(executor.drain(), 1000);
    EXPECT_EQ(ran, 1000);
}

} // namespace
} // namespace tavrilune
