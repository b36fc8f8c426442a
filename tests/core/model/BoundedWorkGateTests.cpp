#include "core/model/BoundedWorkGate.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

TEST(BoundedWorkGateTest, CapacityBelowOneAdmitsOneAtATime) {
    for (int capacity : {0, -3}) {
        BoundedWorkGate gate(capacity, true);
        EXPECT_TRUE(gate.tryAcquire());
        EXPECT_FALSE(gate.tryAcquire()) << capacity;
        gate.release();
        EXPECT_TRUE(gate.tryAcquire());
    }
}

TEST(BoundedWorkGateTest, AdmitsUpToCapacityAndAgainAfterRelease) {
    BoundedWorkGate gate(2, true);
    EXPECT_TRUE(gate.tryAcquire());
    EXPECT_TRUE(gate.tryAcquire());
    EXPECT_FALSE(gate.tryAcquire());
    EXPECT_EQ(gate.inFlightCount(), 2);
    gate.release();
    EXPECT_TRUE(gate.tryAcquire());
    EXPECT_EQ(gate.inFlightCount(), 2);
}

TEST(BoundedWorkGateTest, ClosedGateRefusesEvenWithFreeUnits) {
    BoundedWorkGate gate(2, false);
    EXPECT_FALSE(gate.tryAcquire());
    EXPECT_EQ(gate.inFlightCount(), 0);
    gate.open();
    EXPECT_TRUE(gate.tryAcquire());
    gate.release();
    gate.close();
    EXPECT_FALSE(gate.tryAcquire());
    EXPECT_EQ(gate.inFlightCount(), 0);
}

TEST(BoundedWorkGateTest, ClosingKeepsUnitsInFlightAndReleasesNeverGoNegative) {
    BoundedWorkGate gate(2, true);
    ASSERT_TRUE(gate.tryAcquire());
    ASSERT_TRUE(gate.tryAcquire());
    gate.close();
    EXPECT_EQ(gate.inFlightCount(), 2);
    gate.release();
    gate.release();
    EXPECT_EQ(gate.inFlightCount(), 0);
    gate.release();
    EXPECT_EQ(gate.inFlightCount(), 0);
    // A surplus release must not turn into an extra unit later.
    gate.open();
    EXPECT_TRUE(gate.tryAcquire());
    EXPECT_TRUE(gate.tryAcquire());
    EXPECT_FALSE(gate.tryAcquire());
}

TEST(BoundedWorkGateTest, NeverAdmitsMoreThanCapacityUnderContention) {
    constexpr int capacity = 3;
    constexpr int workers = 8;
    constexpr int attemptsPerWorker = 5000;
    BoundedWorkGate gate(capacity, true);
    std::atomic<int> holders{0};
    std::atomic<int> mostHolders{0};
    std::atomic<int> mostCounted{0};
    std::atomic<int> admitted{0};
    std::atomic<bool> workersDone{false};

    auto raise = [](std::atomic<int>& most, int value) {
        int seen = most.load();
        while (value > seen && !most.compare_exchange_weak(seen, value)) {
        }
    };

    std::vector<std::jthread> threads;
    for (int w = 0; w < workers; ++w) {
        threads.emplace_back([&] {
            for (int i = 0; i < attemptsPerWorker; ++i) {
                if (!gate.tryAcquire()) {
                    continue;
                }
                admitted.fetch_add(1);
                raise(mostHolders, holders.fetch_add(1) + 1);
                raise(mostCounted, gate.inFlightCount());
                holders.fetch_sub(1);
                gate.release();
            }
        });
    }
    std::jthread toggler([&] {
        while (!workersDone.load()) {
            gate.close();
            raise(mostCounted, gate.inFlightCount());
            gate.open();
        }
    });
    for (auto& thread : threads) {
        thread.join();
    }
    workersDone.store(true);
    toggler.join();

    EXPECT_GT(admitted.load(), 0);
    EXPECT_LE(mostHolders.load(), capacity);
    EXPECT_LE(mostCounted.load(), capacity);
    EXPECT_EQ(gate.inFlightCount(), 0);
}

} // namespace
} // namespace tavrilune
