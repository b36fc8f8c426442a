#include "app/panels/framework/PanelShowProbe.h"

#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "PanelTestSupport.h"
#include "core/support/fake/ManualClock.h"

namespace tavrilune {
namespace {

class PanelShowProbeTest : public ::testing::Test {
protected:
    void start() {
        auto timer = std::make_unique<test::ManualPanelTimer>();
        timer_ = timer.get();
        probe_ = std::make_unique<PanelShowProbe>(
            1.0, clock_, std::move(timer),
            [this](const PanelShowProbe::Result& result) { results_.push_back(result); });
    }

    void tickAfter(double seconds) {
        clock_->advance(seconds);
        timer_->fire();
    }

    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    test::ManualPanelTimer* timer_ = nullptr;
    std::unique_ptr<PanelShowProbe> probe_;
    std::vector<PanelShowProbe::Result> results_;
};

TEST_F(PanelShowProbeTest, ReportsOnceWhenTheWindowHasPassed) {
    start();
    EXPECT_DOUBLE_EQ(timer_->interval, 0.004);
    tickAfter(0.009);  // first tick: no interval yet
    tickAfter(0.0184); // the longest gap, rounded to 18 ms
    tickAfter(0.004);
    tickAfter(0.5);
    EXPECT_TRUE(results_.empty());
    tickAfter(0.5);

    ASSERT_EQ(results_.size(), 1u);
    EXPECT_EQ(results_[0], (PanelShowProbe::Result{9, 500, 2}));
    EXPECT_FALSE(probe_->isRunning());
    EXPECT_FALSE(timer_->running);
}

TEST_F(PanelShowProbeTest, AStallCountsOnlyWhenLongerThan33Milliseconds) {
    struct Case {
        double gap;
        int stalls;
    };
    for (const Case& stall : {Case{0.033, 0}, Case{0.034, 1}}) {
        results_.clear();
        start();
        tickAfter(0.004);
        tickAfter(stall.gap);
        while (results_.empty()) {
            tickAfter(0.004);
        }
        EXPECT_EQ(results_[0].longStalls, stall.stalls) << stall.gap;
        EXPECT_EQ(results_[0].maxStall, static_cast<int>(stall.gap * 1000 + 0.5));
    }
}

TEST_F(PanelShowProbeTest, AMainThreadBlockedLongerThanTheWindowEndsAtTheFirstTick) {
    start();
    tickAfter(1.25);
    ASSERT_EQ(results_.size(), 1u);
    EXPECT_EQ(results_[0], (PanelShowProbe::Result{1250, 0, 0}));
}

TEST_F(PanelShowProbeTest, CancelledProbeNeverReports) {
    start();
    tickAfter(0.004);
    probe_->cancel(); // its timer goes with it
    EXPECT_FALSE(probe_->isRunning());
    probe_.reset();
    EXPECT_TRUE(results_.empty());
}

} // namespace
} // namespace tavrilune
