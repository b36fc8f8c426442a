#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/app/state/AppStateTestSupport.h"

namespace tavrilune::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

namespace fs = std::filesystem;

class StateSettingsTest : public AppStateFixture {
protected:
    StateSettingsTest() { useJSONBackend(); }

    void setDuration(double seconds) {
        state->updateSettings([=](AppSettings& settings) { settings.screenRecordSettings.durationSeconds = seconds; });
    }
};

TEST_F(StateSettingsTest, ABurstOfChangesWithinTheDelayIsWrittenOnceInItsLastState) {
    for (int seconds = 1; seconds <= 10; ++seconds) {
        setDuration(seconds);
        scheduler->advance(0.02);
    }
    EXPECT_EQ(state->settings().screenRecordSettings.durationSeconds, 10);
    EXPECT_TRUE(state->hasPendingSettingsSave());

    scheduler->advance(0.25);
    EXPECT_EQ(settingsWrites(), 0);
    scheduler->advance(0.05);
    EXPECT_EQ(settingsWrites(), 1);
    EXPECT_EQ(settingsOnDisk().screenRecordSettings.durationSeconds, 10);
    EXPECT_FALSE(state->hasPendingSettingsSave());

    scheduler->advance(5);
    EXPECT_EQ(settingsWrites(), 1);
}

TEST_F(StateSettingsTest, ASaveAskedForDuringARecordInsertWaitsForTheLastInsertToFinish) {
    setDuration(3);
    AppStateTestAccess::beginRecordInsert(*state);
    AppStateTestAccess::beginRecordInsert(*state);
    setDuration(4);
    scheduler->advance(2);
    EXPECT_EQ(settingsWrites(), 0);

    AppStateTestAccess::endRecordInsert(*state);
    scheduler->advance(2);
    EXPECT_EQ(settingsWrites(), 0);

    AppStateTestAccess::endRecordInsert(*state);
    scheduler->advance(0.29);
    EXPECT_EQ(settingsWrites(), 0);
    scheduler->advance(0.02);
    EXPECT_EQ(settingsWrites(), 1);
    EXPECT_EQ(settingsOnDisk().screenRecordSettings.durationSeconds, 4);
}

// At quit the shell saves only what is still pending: a change made while an insert
// runs must count as pending, and the save at quit must leave nothing to write later.
TEST_F(StateSettingsTest, AChangeDuringARecordInsertIsPendingUntilAnImmediateSaveWritesIt) {
    AppStateTestAccess::beginRecordInsert(*state);
    setDuration(9);
    EXPECT_TRUE(state->hasPendingSettingsSave());

    EXPECT_TRUE(state->save());
    EXPECT_EQ(settingsWrites(), 1);
    EXPECT_EQ(settingsOnDisk().screenRecordSettings.durationSeconds, 9);
    EXPECT_FALSE(state->hasPendingSettingsSave());

    AppStateTestAccess::endRecordInsert(*state);
    scheduler->advance(1);
    EXPECT_EQ(settingsWrites(), 1);
    EXPECT_FALSE(state->hasPendingSettingsSave());
}

TEST_F(StateSettingsTest, AnInsertWithoutSettingsChangesSchedulesNoSave) {
    AppStateTestAccess::beginRecordInsert(*state);
    AppStateTestAccess::endRecordInsert(*state);
    scheduler->advance(1);
    EXPECT_EQ(settingsWrites(), 0);
    EXPECT_FALSE(state->hasPendingSettingsSave());
}

TEST_F(StateSettingsTest, AnImmediateSaveMakesTheWaitingDebouncedSaveWriteNothing) {
    setDuration(7);
    EXPECT_TRUE(state->save());
    EXPECT_EQ(settingsWrites(), 1);
    EXPECT_FALSE(state->hasPendingSettingsSave());
    scheduler->advance(1);
    EXPECT_EQ(settingsWrites(), 1);
}

TEST_F(StateSettingsTest, FailedSavesReportTheFailureAndLogItOnceEach) {
    const std::string logged = "settings save failed error=writeAtomically " +
                               (support / "database.json.bak").string() + ": No space left on device (errno 28)";
    faults->failCall("writeAtomically", 1, ENOSPC);
    setDuration(2);
    scheduler->advance(0.3);
    EXPECT_FALSE(state->persistenceMessage()) << "the debounced save does not wait for the store";
    settle();
    ASSERT_TRUE(state->persistenceMessage());
    EXPECT_THAT(*state->persistenceMessage(), StartsWith("保存失败："));
    EXPECT_THAT(messagesOf(DiagnosticLogCategory::persist), ElementsAre(logged));

    AppStateTestAccess::clearPersistenceMessage(*state);
    faults->failCall("writeAtomically", 1, ENOSPC);
    EXPECT_FALSE(state->save());
    ASSERT_TRUE(state->persistenceMessage());
    EXPECT_THAT(*state->persistenceMessage(), StartsWith("保存失败："));
    EXPECT_THAT(messagesOf(DiagnosticLogCategory::persist), ElementsAre(logged, logged));
}

TEST_F(StateSettingsTest, AChangeThatAltersNothingStillPublishesSavesAndTellsTheObserver) {
    std::vector<AppSettingsChange> changes;
    int published = 0;
    state->onSettingsChanged = [&](const AppSettingsChange& change, const AppSettings&) { changes.push_back(change); };
    QObject::connect(state.get(), &AppState::settingsChanged, [&] { ++published; });

    state->updateSettings([](AppSettings&) {});

    EXPECT_EQ(published, 1);
    EXPECT_THAT(changes, ElementsAre(AppSettingsChange(false, false, false, false)));
    EXPECT_TRUE(state->hasPendingSettingsSave());
    EXPECT_TRUE(theme.calls.empty());
}

TEST_F(StateSettingsTest, AThemeOrSolidityChangeAppliesTheThemeBeforeTheSettingsArePublished) {
    std::vector<AppSettingsChange> changes;
    state->onSettingsChanged = [&](const AppSettingsChange& change, const AppSettings& settings) {
        changes.push_back(change);
        EXPECT_EQ(settings, state->settings());
    };

    state->updateSettings([](AppSettings& settings) { settings.theme = AppTheme::glass; });
    state->updateSettings([](AppSettings& settings) { settings.setSurfaceSolidity(0.7); });

    ASSERT_EQ(theme.calls.size(), 2u);
    EXPECT_EQ(theme.calls[0].theme, AppTheme::glass);
    EXPECT_EQ(theme.calls[0].publishedTheme, AppTheme::ink);
    EXPECT_EQ(theme.calls[1].surfaceSolidity, (ThemeSurfaceSolidityMap{{AppTheme::glass, 0.7}}));
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_TRUE(changes[0].themeChanged);
    EXPECT_TRUE(changes[1].themeChanged);
}

TEST_F(StateSettingsTest, AnInvalidHistoryBudgetRefusesTheWholeChange) {
    int observed = 0;
    state->onSettingsChanged = [&](const AppSettingsChange&, const AppSettings&) { ++observed; };
    state->updateSettings([](AppSettings& settings) {
        settings.autoHidePanels = false;
        settings.historyLimits.maximumRecordCount = -1;
    });
    EXPECT_EQ(state->persistenceMessage(), "历史预算参数无效，未应用本次修改。");
    EXPECT_EQ(state->settings(), AppSettings::defaults());
    EXPECT_EQ(observed, 0);
    EXPECT_FALSE(state->hasPendingSettingsSave());
}

TEST_F(StateSettingsTest, ForgettingScreensDeletesTheSnapshotsOnlyAfterTheSettingsAreSaved) {
    state->setRememberScreenshotScreen(true);
    ASSERT_TRUE(state->screenshotSnapshotStore().writesEnabled());
    const std::string png = onePixelPNG();
    state->screenshotSnapshotStore().write(std::vector<std::uint8_t>(png.begin(), png.end()), "screen.png");
    const fs::path folder = support / "ScreenshotSnapshots";

    faults->failCall("writeAtomically", 1, EIO);
    state->setRememberScreenshotScreen(false);
    EXPECT_TRUE(state->settings().rememberScreenshotScreen);
    EXPECT_TRUE(fs::exists(folder / "screen.png"));
    EXPECT_TRUE(state->screenshotSnapshotStore().writesEnabled());

    state->setRememberScreenshotScreen(false);
    EXPECT_FALSE(state->settings().rememberScreenshotScreen);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(state->screenshotSnapshotStore().writesEnabled());
    EXPECT_FALSE(settingsOnDisk().rememberScreenshotScreen);

    const int writes = settingsWrites();
    state->setRememberScreenshotScreen(false);
    EXPECT_EQ(settingsWrites(), writes);
}

TEST_F(StateSettingsTest, LaunchAtLoginPublishesTheStatusReadAfterEveryAttempt) {
    loginItems->statusAfterEnabling = LaunchAtLoginStatus::requiresApproval;
    state->setLaunchAtLoginEnabled(true);
    // Read and written off the main thread: nothing is published before the job is done.
    EXPECT_EQ(state->launchAtLoginStatus(), LaunchAtLoginStatus::notFound);
    settle();
    EXPECT_EQ(state->launchAtLoginStatus(), LaunchAtLoginStatus::requiresApproval);
    EXPECT_FALSE(state->launchAtLoginMessage());

    loginItems->failure = LoginItemError::symbolicLink();
    state->setLaunchAtLoginEnabled(false);
    settle();
    EXPECT_EQ(state->launchAtLoginStatus(), LaunchAtLoginStatus::requiresApproval);
    EXPECT_EQ(state->launchAtLoginMessage(), "开机自启动更新失败：自启动文件是符号链接，已拒绝修改。");

    loginItems->currentStatus = LaunchAtLoginStatus::enabled;
    state->refreshLaunchAtLoginStatus();
    EXPECT_FALSE(state->launchAtLoginMessage());
    settle();
    EXPECT_EQ(state->launchAtLoginStatus(), LaunchAtLoginStatus::enabled);
}

TEST_F(StateSettingsTest, LaunchAtLoginRequestsRunOneAtATimeAndOnlyTheNewestWaitingChangeRuns) {
    state->setLaunchAtLoginEnabled(true);
    state->setLaunchAtLoginEnabled(false);
    state->refreshLaunchAtLoginStatus();
    state->setLaunchAtLoginEnabled(true);
    state->refreshLaunchAtLoginStatus();
    ASSERT_EQ(detached.size(), 1U);
    settle();
    // The first change, then the last one; the read after it never replaced it.
    EXPECT_EQ(loginItems->requests, (std::vector<bool>{true, true}));
    EXPECT_EQ(state->launchAtLoginStatus(), LaunchAtLoginStatus::enabled);
}

} // namespace
} // namespace tavrilune::testing
