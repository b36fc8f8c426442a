#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/platform/linux/XdgAutostartLoginItemService.h"
#include "tests/app/panels/settings/SettingsTestSupport.h"
#include "tests/support/ScopedEnvironment.h"

namespace tavrilune::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

class GeneralSettingsTest : public SettingsPanelFixture {
protected:
    std::vector<std::string> updateLines() const { return messagesOf(DiagnosticLogCategory::update); }
};

TEST_F(GeneralSettingsTest, EachControlWritesItsOneFieldAndTheStoreSavesItAfterTheDebounce) {
    struct Case {
        const char* name;
        std::function<void(SettingsPanelModel&)> write;
        std::function<void(AppSettings&)> expected;
    };
    const std::vector<Case> cases = {
        {"paused", [](SettingsPanelModel& panel) { panel.setMonitoringPaused(true); },
         [](AppSettings& settings) { settings.isMonitoringPaused = true; }},
        {"auto hide", [](SettingsPanelModel& panel) { panel.setAutoHidePanels(false); },
         [](AppSettings& settings) { settings.autoHidePanels = false; }},
        {"style", [](SettingsPanelModel& panel) { panel.setHistoryPanelStyle("clothesline"); },
         [](AppSettings& settings) { settings.historyPanelStyle = HistoryPanelStyle::clothesline; }},
        {"placement", [](SettingsPanelModel& panel) { panel.setHistoryPanelPlacement("top"); },
         [](AppSettings& settings) { settings.historyPanelPlacement = HistoryPanelPlacement::top; }},
        {"todo placement", [](SettingsPanelModel& panel) { panel.setTodoPanelPlacement("left"); },
         [](AppSettings& settings) { settings.todoPanelPlacement = TodoPanelPlacement::left; }},
    };
    SettingsPanelModel& panel = makeModel();
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        AppSettings expected = state->settings();
        row.expected(expected);
        const int writes = settingsWrites();

        row.write(panel);
        EXPECT_EQ(state->settings(), expected);
        scheduler->advance(0.29);
        EXPECT_EQ(settingsWrites(), writes);
        scheduler->advance(0.01);
        EXPECT_EQ(settingsWrites(), writes + 1);
        EXPECT_EQ(settingsOnDisk().domainSettings(), expected);
    }
}

TEST_F(GeneralSettingsTest, TheCursorStyleSetsThePlacementAsideAndKeepsIt) {
    SettingsPanelModel& panel = makeModel();
    panel.setHistoryPanelPlacement("top");
    EXPECT_TRUE(panel.historyPanelPlacementEnabled());
    EXPECT_EQ(panel.historyPanelPlacementDetail(), "贴靠在屏幕的底部或顶部边缘。");

    panel.setHistoryPanelStyle("cursor");
    EXPECT_FALSE(panel.historyPanelPlacementEnabled());
    EXPECT_EQ(panel.historyPanelPlacementDetail(), "跟随光标时面板出现在指针旁，不贴靠屏幕边缘。");
    EXPECT_EQ(panel.historyPanelStyleDetail(),
              "在鼠标指针旁弹出紧凑面板，可直接输入搜索，Tab 切换分类，方向键选择、回车粘贴。");
    EXPECT_EQ(panel.historyPanelPlacement(), "top");

    panel.setHistoryPanelStyle("cards");
    EXPECT_EQ(state->settings().historyPanelPlacement, HistoryPanelPlacement::top);
}

TEST_F(GeneralSettingsTest, PickersOfferTheirChoicesInScreenOrder) {
    SettingsPanelModel& panel = makeModel();
    const auto titles = [](const QVariantList& options) {
        std::vector<std::string> list;
        for (const QVariant& option : options) {
            list.push_back(option.toMap().value("title").toString().toStdString());
        }
        return list;
    };
    EXPECT_THAT(titles(panel.todoPanelPlacementOptions()), ElementsAre("左侧", "右侧"));
    EXPECT_THAT(titles(panel.historyPanelPlacementOptions()), ElementsAre("底部", "顶部"));
    EXPECT_THAT(titles(panel.historyPanelStyleOptions()), ElementsAre("标准卡片栏", "晾衣架", "跟随光标"));
}

// The login item as the program keeps it: a desktop entry under a private
// XDG_CONFIG_HOME.
class LaunchAtLoginTest : public GeneralSettingsTest {
protected:
    LaunchAtLoginTest() {
        loginItemService = std::make_shared<XdgAutostartLoginItemService>(files);
        makeState();
        useJSONBackend();
    }

    std::filesystem::path entry() const { return folder.path() / "config" / "autostart" / "local.tavrilune.desktop"; }

private:
    ScopedEnvironment configHome_{"XDG_CONFIG_HOME", (folder.path() / "config").string()};
};

TEST_F(LaunchAtLoginTest, TheSwitchWritesAndRemovesTheAutostartEntry) {
    SettingsPanelModel& panel = makeModel();
    panel.viewDidAppear();
    settle();
    EXPECT_FALSE(panel.launchAtLogin());
    EXPECT_EQ(panel.launchAtLoginDetail(), "");

    panel.setLaunchAtLoginEnabled(true);
    settle();
    EXPECT_TRUE(std::filesystem::exists(entry()));
    EXPECT_TRUE(panel.launchAtLogin());

    panel.setLaunchAtLoginEnabled(false);
    settle();
    EXPECT_FALSE(std::filesystem::exists(entry()));
    EXPECT_FALSE(panel.launchAtLogin());
}

TEST_F(LaunchAtLoginTest, AnEntryThatIsALinkIsRefusedAndTheSwitchStaysOff) {
    std::filesystem::create_directories(entry().parent_path());
    std::filesystem::create_symlink(folder.path() / "elsewhere.desktop", entry());
    SettingsPanelModel& panel = makeModel();

    panel.setLaunchAtLoginEnabled(true);
    settle();
    EXPECT_FALSE(panel.launchAtLogin());
    EXPECT_EQ(panel.launchAtLoginDetail(), "开机自启动更新失败：自启动文件是符号链接，已拒绝修改。");
    EXPECT_TRUE(std::filesystem::is_symlink(entry()));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "elsewhere.desktop"));

    // Showing the window again reads the status afresh and drops the message.
    panel.viewDidAppear();
    EXPECT_EQ(panel.launchAtLoginDetail(), "");
}

TEST_F(GeneralSettingsTest, WithoutAChannelTheUpdateControlsSayWhyAndDoNothing) {
    SettingsPanelModel& panel = makeModel();
    EXPECT_FALSE(panel.hasUpdateChannel());
    EXPECT_EQ(panel.updateStatusDetail(), "当前构建未配置更新通道。");
    EXPECT_EQ(panel.updateButtonTitle(), "检查更新");
    EXPECT_FALSE(panel.automaticInstallAvailable());

    panel.setAutomaticallyChecks(true);
    panel.setAutomaticallyInstalls(true);
    EXPECT_FALSE(panel.automaticallyChecks());
    EXPECT_THAT(updateLines(), IsEmpty());
    EXPECT_EQ(notifier->authorizationRequests, 0);
}

TEST_F(GeneralSettingsTest, TheUpdateStatusShowsThePendingInstallBeforeADownloadBeforeAFind) {
    useUpdateChannel();
    SettingsPanelModel& panel = makeModel();
    EXPECT_EQ(panel.updateStatusDetail(), "还没有检查过更新。");
    EXPECT_FALSE(panel.updateButtonProminent());

    updater->lastCheckDate = at(0);
    updates->refreshState();
    EXPECT_THAT(panel.updateStatusDetail().toStdString(), StartsWith("上次检查：2023/11/1"));

    updater->delegate->willShowUpdate(false, UpdateItem{"1.3", "130", false});
    EXPECT_EQ(panel.updateStatusDetail(), "发现新版本 v1.3，点击「检查更新」查看并安装。");
    EXPECT_TRUE(panel.updateButtonProminent());
    EXPECT_EQ(panel.updateButtonTitle(), "检查更新");

    updater->automaticallyDownloads = true;
    updater->delegate->updateFound(UpdateItem{"1.4", "140", false});
    EXPECT_EQ(panel.updateStatusDetail(), "正在后台下载 v1.4，完成后会自动安装。");

    updater->delegate->updateDownloaded(UpdateItem{"1.4", "140", false}, [] {});
    updater->delegate->updateFound(UpdateItem{"1.5", "150", false});
    ASSERT_EQ(updates->downloadingVersion(), "1.5");
    EXPECT_EQ(panel.updateStatusDetail(), "v1.4 已下载。点击「立即安装」马上更新，或在面板和贴图都关闭后自动安装。");
    EXPECT_EQ(panel.updateButtonTitle(), "立即安装");
    EXPECT_EQ(panel.updateButtonSymbol(), "square.and.arrow.down");
    EXPECT_TRUE(panel.updateButtonProminent());
}

TEST_F(GeneralSettingsTest, TurningInstallsOnChecksInTheBackgroundOnlyOutsideASession) {
    updater->automaticallyChecks = true;
    useUpdateChannel();
    SettingsPanelModel& panel = makeModel();

    panel.setAutomaticallyInstalls(true);
    EXPECT_TRUE(panel.automaticallyInstalls());
    EXPECT_EQ(updater->backgroundCheckCount, 1);
    EXPECT_EQ(notifier->authorizationRequests, 1);

    panel.setAutomaticallyInstalls(false);
    updater->inSession = true;
    panel.setAutomaticallyInstalls(true);
    EXPECT_EQ(updater->backgroundCheckCount, 1);
    EXPECT_EQ(notifier->authorizationRequests, 2);
    EXPECT_THAT(updateLines(), ElementsAre("autoInstall=true", "autoInstall=false", "autoInstall=true"));
}

TEST_F(GeneralSettingsTest, TurningASwitchOffAsksNothingAndChecksOffKeepTheDownloadFlag) {
    updater->automaticallyChecks = true;
    updater->automaticallyDownloads = true;
    useUpdateChannel();
    SettingsPanelModel& panel = makeModel();
    EXPECT_TRUE(panel.automaticInstallAvailable());

    panel.setAutomaticallyChecks(false);
    EXPECT_FALSE(panel.automaticallyChecks());
    EXPECT_FALSE(panel.automaticInstallAvailable());
    EXPECT_TRUE(updater->automaticallyDownloads);
    EXPECT_TRUE(panel.automaticallyInstalls());
    EXPECT_EQ(notifier->authorizationRequests, 0);
    EXPECT_EQ(updater->backgroundCheckCount, 0);

    panel.setAutomaticallyChecks(true);
    EXPECT_EQ(notifier->authorizationRequests, 1);
    EXPECT_THAT(updateLines(), ElementsAre("autoCheck=false", "autoCheck=true"));
}

} // namespace
} // namespace tavrilune::testing
