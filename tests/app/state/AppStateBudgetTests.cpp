#include <cstdint>
#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/app/state/AppStateTestSupport.h"

namespace tavrilune::testing {
namespace {

ClipboardHistoryLimits recordLimit(std::int64_t count) {
    ClipboardHistoryLimits limits = ClipboardHistoryLimits::defaults();
    limits.maximumRecordCount = count;
    return limits;
}

class StateBudgetTest : public AppStateFixture {
protected:
    StateBudgetTest() {
        useJSONBackend(documentWith(textRecords(5)));
        (void)state->refreshHistoryPage(std::nullopt);
        settle();
    }
};

// Storage writes the settings it was handed; the user may have changed others (or the
// budget itself) meanwhile, and a debounced save may even have written them while the
// apply waited. The applied limits go onto the settings as they are at the end, and
// those are saved again.
TEST_F(StateBudgetTest, AppliedLimitsOutlastChangesAndSavesMadeWhileStorageWorked) {
    state->updateSettings([](AppSettings& settings) { settings.screenRecordSettings.durationSeconds = 12; });
    std::optional<AppSettings> told;
    state->onSettingsChanged = [&](const AppSettingsChange&, const AppSettings& settings) { told = settings; };

    auto applied = started(state->applyHistoryLimits(recordLimit(2), 0));
    state->updateSettings([](AppSettings& settings) {
        settings.screenRecordSettings.durationSeconds = 20;
        settings.historyLimits.retentionDays = 7;
    });
    scheduler->advance(AppState::settingsSaveDelay);
    ASSERT_EQ(settingsOnDisk().historyLimits.maximumRecordCount, ClipboardHistoryLimits::defaultRecordCount)
        << "the debounced save wrote the limits it knew over the applied ones";
    settle();

    ASSERT_EQ(*applied, true);
    EXPECT_EQ(state->settings().historyLimits, recordLimit(2).validated());
    EXPECT_EQ(state->settings().screenRecordSettings.durationSeconds, 20);
    EXPECT_EQ(told, state->settings());
    EXPECT_EQ(state->records().size(), 2u);
    EXPECT_EQ(state->historyRevision(), 1u);
    EXPECT_TRUE(state->hasPendingSettingsSave());

    scheduler->advance(AppState::settingsSaveDelay);
    EXPECT_EQ(settingsOnDisk().historyLimits.maximumRecordCount, 2);
    EXPECT_EQ(settingsOnDisk().historyLimits.retentionDays, ClipboardHistoryLimits::defaultRetentionDays);
    EXPECT_EQ(settingsOnDisk().screenRecordSettings.durationSeconds, 20);
    EXPECT_FALSE(state->hasPendingSettingsSave());
}

// The message of a refused apply goes once the user's next apply succeeds; a message
// about anything else waits for another to replace it.
TEST_F(StateBudgetTest, AnApplyThatSucceedsTakesAwayTheMessageOfTheOneRefusedBeforeIt) {
    auto stale = started(state->applyHistoryLimits(recordLimit(2), 7));
    settle();
    ASSERT_THAT(state->persistenceMessage().value_or(""), ::testing::StartsWith("历史预算保存失败："));

    auto retried = started(state->applyHistoryLimits(recordLimit(3), std::nullopt));
    settle();
    ASSERT_EQ(*retried, true);
    EXPECT_EQ(state->persistenceMessage(), std::nullopt);

    AppStateTestAccess::setPersistenceMessage(*state, "历史读取失败：磁盘已满");
    auto again = started(state->applyHistoryLimits(recordLimit(4), std::nullopt));
    settle();
    ASSERT_EQ(*again, true);
    EXPECT_EQ(state->persistenceMessage(), "历史读取失败：磁盘已满");
}

struct RefusedApply {
    const char* name;
    bool blocked;
    ClipboardHistoryLimits limits;
    std::optional<std::int64_t> expectedRevision;
    std::string message;
};

class StateRefusedBudgetTest : public StateBudgetTest, public ::testing::WithParamInterface<RefusedApply> {};

TEST_P(StateRefusedBudgetTest, ChangesNothingAndSaysWhy) {
    const RefusedApply& c = GetParam();
    if (c.blocked) {
        AppStateTestAccess::blockWrites(*state);
    }
    const AppSettings before = state->settings();

    auto applied = started(state->applyHistoryLimits(c.limits, c.expectedRevision));
    settle();

    EXPECT_EQ(*applied, false);
    EXPECT_THAT(state->persistenceMessage().value_or(""), ::testing::StartsWith(c.message));
    EXPECT_EQ(state->settings(), before);
    EXPECT_FALSE(state->hasPendingSettingsSave());
    EXPECT_EQ(state->records().size(), 5u);
    EXPECT_EQ(state->historyRevision(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StateRefusedBudgetTest,
    ::testing::Values(RefusedApply{"Guard", true, recordLimit(2), std::nullopt,
                                   "数据库处于损坏保护状态，本次预算未应用。"},
                      RefusedApply{"Invalid", false, recordLimit(0), std::nullopt, "历史预算保存失败："},
                      RefusedApply{"Stale", false, recordLimit(2), 7,
                                   "历史预算保存失败：历史数据在确认期间发生变化，请重新预估后再应用。"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tavrilune::testing
