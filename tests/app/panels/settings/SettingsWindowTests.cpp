#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/panels/settings/SettingsCopyableLabelState.h"
#include "tests/app/panels/settings/SettingsTestSupport.h"

namespace tavrilune::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SettingsWindowTest : public SettingsPanelFixture {
protected:
    std::vector<std::string> permissionLines() const { return messagesOf(DiagnosticLogCategory::permission); }
};

TEST_F(SettingsWindowTest, VersionFooterUsesWhateverTrimmedValuesThereAre) {
    struct Case {
        const char* version;
        const char* build;
        const char* label;
    };
    for (const Case& row : {Case{"1.2", "34", "v1.2 (34)"}, Case{" 1.2\n", "\t34 ", "v1.2 (34)"},
                            Case{"1.2", "", "v1.2"}, Case{"1.2", " \r\n", "v1.2"}, Case{"", "34", "build 34"},
                            Case{"\n", " 34", "build 34"}, Case{"", "", "开发构建"}, Case{"  ", "\n", "开发构建"}}) {
        SCOPED_TRACE(std::string(row.version) + "|" + row.build);
        platform->versionValue = row.version;
        platform->buildValue = row.build;
        EXPECT_EQ(makeModel().versionLabel().toStdString(), row.label);
    }
}

TEST_F(SettingsWindowTest, OnlyTheDiagnosticsSectionLogsThePermissionStatusOncePerChange) {
    SettingsPanelModel& panel = makeModel();
    platform->accessibilityTrusted = true;
    platform->screenCaptureGranted = false;

    panel.selectSection(SettingsSection::diagnostics);
    EXPECT_THAT(permissionLines(), ElementsAre("status ax=true screen=false"));
    EXPECT_EQ(logLines.back().level, DiagnosticLogLevel::info);
    EXPECT_FALSE(panel.screenCaptureGranted());

    // Clicking the selected row again changes nothing.
    panel.selectSection(SettingsSection::diagnostics);
    EXPECT_EQ(permissionLines().size(), 1u);

    // Permissions refreshes both flags without a line.
    platform->screenCaptureGranted = true;
    panel.selectSection(SettingsSection::permissions);
    EXPECT_TRUE(panel.screenCaptureGranted());
    EXPECT_EQ(permissionLines().size(), 1u);

    // Any other section asks the platform nothing.
    platform->accessibilityTrusted = false;
    for (const SettingsSection section :
         {SettingsSection::general, SettingsSection::appearance, SettingsSection::screenshot, SettingsSection::history,
          SettingsSection::recording, SettingsSection::shortcuts}) {
        panel.selectSection(section);
    }
    EXPECT_TRUE(panel.accessibilityGranted());

    panel.selectSection(SettingsSection::diagnostics);
    EXPECT_THAT(permissionLines(), ElementsAre("status ax=true screen=false", "status ax=false screen=true"));
}

TEST_F(SettingsWindowTest, BecomingActiveRereadsLoginItemAndPermissionsButLeavesDraftsAndLog) {
    SettingsPanelModel& panel = makeModel();
    panel.viewDidAppear();
    state->updateSettings([](AppSettings& settings) {
        settings.historyHotKey = HotKey{40, HotKey::commandFlag};
        settings.historyLimits.maximumRecordCount = 500;
    });
    loginItems->currentStatus = LaunchAtLoginStatus::enabled;
    platform->accessibilityTrusted = false;
    platform->screenCaptureGranted = false;
    logLines.clear();

    panel.applicationDidBecomeActive();
    settle();

    EXPECT_TRUE(panel.launchAtLogin());
    EXPECT_FALSE(panel.accessibilityGranted());
    EXPECT_FALSE(panel.screenCaptureGranted());
    EXPECT_EQ(panel.historyHotKey(), HotKey::historyDefault());
    EXPECT_EQ(panel.historyDraft().maximumRecordCount, ClipboardHistoryLimits::defaults().maximumRecordCount);
    EXPECT_THAT(logLines, IsEmpty());
}

TEST_F(SettingsWindowTest, ARefreshClearsThePermissionNoticeOnlyWhenTrusted) {
    SettingsPanelModel& panel = makeModel();
    state->setPermissionMessage(std::string("粘贴失败"));
    platform->accessibilityTrusted = false;
    panel.applicationDidBecomeActive();
    EXPECT_EQ(state->permissionMessage(), "粘贴失败");

    platform->accessibilityTrusted = true;
    panel.viewDidAppear();
    EXPECT_EQ(state->permissionMessage(), std::nullopt);
}

TEST_F(SettingsWindowTest, EachShowingReloadsTheDraftsFromTheSettings) {
    SettingsPanelModel& panel = makeModel();
    std::vector<QuickActionBinding> rules = QuickActionBinding::defaults();
    rules.resize(2);
    state->updateSettings([&rules](AppSettings& settings) {
        settings.historyHotKey = HotKey{40, HotKey::commandFlag};
        settings.nextScreenshotRegionHotKey = HotKey::unset();
        settings.quickActions = rules;
        settings.historyLimits.retentionDays = 7;
    });
    // Placeholders until the window shows.
    EXPECT_EQ(panel.historyHotKey(), HotKey::historyDefault());
    EXPECT_EQ(panel.historyDraft().retentionDays, ClipboardHistoryLimits::defaults().retentionDays);

    panel.viewDidAppear();
    EXPECT_EQ(panel.historyHotKey(), (HotKey{40, HotKey::commandFlag}));
    EXPECT_EQ(panel.nextScreenshotRegionHotKey(), HotKey::unset());
    EXPECT_EQ(panel.quickActions(), rules);
    EXPECT_EQ(panel.historyDraft().retentionDays, 7);

    panel.setHistoryHotKey(HotKey::unset());
    panel.viewDidAppear();
    EXPECT_EQ(panel.historyHotKey(), (HotKey{40, HotKey::commandFlag}));
}

class CopyableLabelTest : public SettingsPanelFixture {
protected:
    CopyableLabelTest() {
        label.setPanel(&makeModel());
        label.setValue(QStringLiteral("feedback@tavrilune.example"));
    }

    SettingsCopyableLabelState label;
};

TEST_F(CopyableLabelTest, ASecondCopyKeepsTheMarkUntilItsOwnTimeRunsOut) {
    label.copy();
    EXPECT_TRUE(label.didCopy());
    scheduler->advance(1.0);
    label.copy();
    scheduler->advance(1.39);
    EXPECT_TRUE(label.didCopy());
    scheduler->advance(0.01);
    EXPECT_FALSE(label.didCopy());
}

TEST_F(CopyableLabelTest, AFailedCopyShowsNothing) {
    pasteboard->refusesWrites = true;
    label.copy();
    EXPECT_FALSE(label.didCopy());
    scheduler->advance(2);
    EXPECT_FALSE(label.didCopy());
}

} // namespace
} // namespace tavrilune::testing
