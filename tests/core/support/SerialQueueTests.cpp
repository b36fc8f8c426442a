#include "core/support/SerialQueue.h"

#include <atomic>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <pthread.h>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

TEST(SerialQueueTest, RunsJobsInTheOrderEachThreadQueuedThem) {
    constexpr int kThreads = 4;
    constexpr int kJobsPerThread = 500;
    SerialQueue queue("test.fifo");
    std::vector<std::pair<int, int>> ran; // touched only on the worker
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t) {
        producers.emplace_back([&, t] {
            for (int i = 0; i < kJobsPerThread; ++i) {
                queue.async([&ran, t, i] { ran.emplace_back(t, i); });
            }
        });
    }
    for (auto& producer : producers) {
        producer.join();
    }
    const auto order = queue.sync([&] { return ran; });

    ASSERT_EQ(order.size(), static_cast<std::size_t>(kThreads * kJobsPerThread));
    std::vector<int> nextExpected(kThreads, 0);
    for (const auto& [thread, index] : order) {
        EXPECT_EQ(index, nextExpected[thread]) << "thread " << thread;
        nextExpected[thread] = index + 1;
    }
}

TEST(SerialQueueTest, SyncWaitsForEarlierJobsAndReturnsTheValue) {
    SerialQueue queue("test.sync");
    std::vector<int> ran;
    for (int i = 0; i < 100; ++i) {
        queue.async([&ran, i] { ran.push_back(i); });
    }
    EXPECT_EQ(queue.sync([&] { return ran.size(); }), 100u);
    EXPECT_EQ(queue.sync([] { return std::string("值"); }), "值");

    bool ranVoid = false;
    queue.sync([&] { ranVoid = true; });
    EXPECT_TRUE(ranVoid);
}

TEST(SerialQueueTest, SyncRethrowsAndTheQueueCarriesOn) {
    SerialQueue queue("test.throw");
    EXPECT_THROW(queue.sync([]() -> int { throw std::invalid_argument("bad job"); }), std::invalid_argument);
    queue.async([] { throw std::runtime_error("lost job"); });
    EXPECT_EQ(queue.sync([] { return 7; }), 7);
}

TEST(SerialQueueTest, DestructorRunsEveryQueuedJob) {
    std::promise<void> gate;
    std::atomic<int> ran = 0;
    {
        SerialQueue queue("test.drain");
        queue.async([opened = gate.get_future().share()] { opened.wait(); });
        for (int i = 0; i < 1000; ++i) {
            queue.async([&ran, &queue, i] {
                ++ran;
                if (i == 999) {
                    // Work queued while the queue is going away still runs.
                    queue.async([&ran] { ++ran; });
                }
            });
        }
        gate.set_value();
    }
    EXPECT_EQ(ran.load(), 1001);
}

// A long job learns that another waits behind it, and only then.
TEST(SerialQueueTest, ARunningJobSeesJobsWaitingBehindIt) {
    SerialQueue queue("test.waiting");
    std::promise<bool> started;
    std::promise<void> queued;
    std::promise<bool> seen;
    queue.async([&, behind = queued.get_future().share()] {
        started.set_value(queue.hasWaitingJobs());
        behind.wait();
        seen.set_value(queue.hasWaitingJobs());
    });
    EXPECT_FALSE(started.get_future().get());
    queue.async([] {});
    queued.set_value();
    EXPECT_TRUE(seen.get_future().get());
    EXPECT_FALSE(queue.sync([&] { return queue.hasWaitingJobs(); }));
}

TEST(SerialQueueTest, KnowsItsOwnWorkerAndNamesIt) {
    SerialQueue queue("a队列队列队列");
    EXPECT_FALSE(queue.isCurrent());
    const auto [current, name] = queue.sync([&] {
        char buffer[16] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        return std::pair(queue.isCurrent(), std::string(buffer));
    });
    EXPECT_TRUE(current);
    // Fifteen bytes at most, cut between characters.
    EXPECT_EQ(name, "a队列队列");

    SerialQueue ascii("tavrilune.persistence");
    EXPECT_EQ(ascii.sync([] {
        char buffer[16] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        return std::string(buffer);
    }),
              "tavrilune.persi");
}

TEST(SerialQueueDeathTest, SyncFromItsOwnWorkerAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            SerialQueue queue("test.deadlock");
            queue.sync([&] { queue.sync([] {}); });
        },
        "test.deadlock.*own worker");
}

} // namespace
} // namespace tavrilune
