#include "app/shell/UpdateManager.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/platform/NoUpdater.h"
#include "app/platform/fake/FakeNotifier.h"
#include "app/platform/fake/FakeUpdatePrompter.h"
#include "app/platform/fake/FakeUpdater.h"
#include "app/platform/fake/FakeUserDefaults.h"
#include "app/platform/fake/ManualScheduler.h"
#include "core/support/fake/ManualClock.h"
#include "tests/app/shell/ShellLogLine.h"

namespace tavrilune {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::string versionKey(UpdateManager::pendingAutoUpdateVersionKey);
const std::string displayVersionKey(UpdateManager::pendingAutoUpdateDisplayVersionKey);
const std::string availableID(UpdateManager::availableNotificationID);
const std::string installedID(UpdateManager::installedNotificationID);

const UpdateItem update12{"1.2", "120", false};

class UpdateManagerTest : public ::testing::Test {
protected:
    void makeManager(std::shared_ptr<Updater> withUpdater) {
        UpdateManager::Dependencies dependencies;
        dependencies.updater = std::move(withUpdater);
        dependencies.notifier = notifier;
        dependencies.defaults = defaults;
        dependencies.prompter = prompter;
        dependencies.scheduler = scheduler;
        dependencies.runningBuildVersion = runningBuild;
        dependencies.log = [this](DiagnosticLogLevel level, std::string_view message) {
            log.push_back({level, std::string(message)});
        };
        manager = std::make_unique<UpdateManager>(std::move(dependencies));
        manager->isBusy = [this] { return busy; };
    }

    void makeStartedManager() {
        makeManager(updater);
        manager->start();
        log.clear();
    }

    UpdaterDelegate& channel() { return *updater->delegate; }

    // The channel hands over a downloaded update whose install-now action counts its calls.
    void download(const UpdateItem& item, int& installs) {
        EXPECT_TRUE(channel().updateDownloaded(item, [&installs] { ++installs; }));
    }

    bool logged(const LogLine& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>(clock);
    std::shared_ptr<FakeUpdater> updater = std::make_shared<FakeUpdater>();
    std::shared_ptr<FakeNotifier> notifier = std::make_shared<FakeNotifier>();
    std::shared_ptr<FakeUserDefaults> defaults = std::make_shared<FakeUserDefaults>();
    std::shared_ptr<FakeUpdatePrompter> prompter = std::make_shared<FakeUpdatePrompter>();
    std::string runningBuild = "120";
    bool busy = false;
    std::unique_ptr<UpdateManager> manager;
    std::vector<LogLine> log;
};

// The shipped build has no update channel.

TEST_F(UpdateManagerTest, BuildWithoutUpdateChannelDoesNothingAndSaysSo) {
    const auto noUpdater = std::make_shared<NoUpdater>();
    EXPECT_FALSE(noUpdater->canCheckForUpdates());
    EXPECT_FALSE(noUpdater->isConfigured());
    defaults->values = {{versionKey, "120"}, {displayVersionKey, "1.2"}};
    makeManager(noUpdater);

    manager->start();
    manager->checkForUpdates();
    manager->refreshState();
    manager->requestNotificationAuthorization();
    scheduler->advance(60);

    EXPECT_EQ(manager->updaterController(), nullptr);
    EXPECT_FALSE(manager->hasStarted());
    EXPECT_THAT(log, IsEmpty());
    EXPECT_EQ(notifier->authorizationRequests, 0);
    EXPECT_FALSE(notifier->responseHandler);
    EXPECT_THAT(prompter->alerts, IsEmpty());
    EXPECT_EQ(prompter->activations, 0);
    EXPECT_EQ(defaults->values.size(), 2u) << "the keys wait for a build that can read them";
    EXPECT_EQ(UpdateManager::noUpdateChannelMessage, "当前构建未配置更新通道。");
}

TEST_F(UpdateManagerTest, UnconfiguredChannelIsNeverStartedOrAsked) {
    updater->configured = false;
    makeManager(updater);
    manager->start();
    manager->checkForUpdates();
    EXPECT_EQ(updater->delegate, nullptr);
    EXPECT_EQ(updater->startCount, 0);
    EXPECT_EQ(updater->checkCount, 0);
    EXPECT_EQ(manager->updaterController(), nullptr);
}

// Starting.

TEST_F(UpdateManagerTest, StartsOnceMirrorsTheFlagsAndLogsThem) {
    updater->automaticallyChecks = true;
    updater->lastCheckDate = Date::fromSecondsSince1970(1'714'552'200); // 2024-05-01 08:30 UTC
    makeManager(updater);
    int changes = 0;
    QObject::connect(manager.get(), &UpdateManager::stateChanged, [&changes] { ++changes; });

    manager->start();
    manager->start();

    EXPECT_EQ(manager->updaterController(), updater.get());
    EXPECT_EQ(updater->startCount, 1);
    EXPECT_TRUE(manager->automaticallyChecks());
    EXPECT_FALSE(manager->automaticallyInstalls());
    EXPECT_EQ(manager->lastCheckDate(), updater->lastCheckDate);
    EXPECT_GT(changes, 0);
    EXPECT_THAT(log, ElementsAre(LogLine{DiagnosticLogLevel::info,
                                         "updater started autoCheck=true autoInstall=false interval=86400 "
                                         "lastCheck=2024-05-01 08:30:00 +0000"}));
    EXPECT_TRUE(notifier->responseHandler);
}

TEST_F(UpdateManagerTest, StartLogsNeverWithoutACheck) {
    makeManager(updater);
    manager->start();
    EXPECT_THAT(log, ElementsAre(LogLine{DiagnosticLogLevel::info,
                                         "updater started autoCheck=false autoInstall=false interval=86400 "
                                         "lastCheck=never"}));
}

TEST_F(UpdateManagerTest, SwitchesRefreshTheMirroredFlags) {
    makeStartedManager();
    manager->updaterController()->setAutomaticallyDownloadsUpdates(true);
    manager->refreshState();
    EXPECT_TRUE(manager->automaticallyInstalls());
}

// The first start after an automatic update.

TEST_F(UpdateManagerTest, FirstStartAfterAnAutomaticUpdateAnnouncesItOnceAndRemovesTheKeys) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> stored;
        std::string runningBuild;
        std::vector<UserNotification> notifications;
        std::vector<LogLine> lines;
    };
    const std::vector<Case> cases = {
        {"installed",
         {{versionKey, "120"}, {displayVersionKey, "1.2"}},
         "120",
         {{installedID, "Tavrilune 已更新到 v1.2", "新版本已自动安装并重新打开。"}},
         {{DiagnosticLogLevel::info, "automatic update applied version=1.2 build=120"}}},
        {"no display version",
         {{versionKey, "120"}},
         "120",
         {{installedID, "Tavrilune 已更新到 v120", "新版本已自动安装并重新打开。"}},
         {{DiagnosticLogLevel::info, "automatic update applied version=120 build=120"}}},
        {"not installed",
         {{versionKey, "120"}, {displayVersionKey, "1.2"}},
         "110",
         {},
         {{DiagnosticLogLevel::warn, "automatic update not applied pending=120 current=110"}}},
        {"running build unknown",
         {{versionKey, "120"}, {displayVersionKey, "1.2"}},
         "",
         {},
         {{DiagnosticLogLevel::warn, "automatic update not applied pending=120 current=-"}}},
        {"nothing pending", {{displayVersionKey, "1.2"}}, "120", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        notifier = std::make_shared<FakeNotifier>();
        defaults->values = c.stored;
        runningBuild = c.runningBuild;
        makeManager(updater);
        manager->start();
        log.erase(log.begin()); // the start line

        EXPECT_EQ(notifier->posted, c.notifications);
        EXPECT_EQ(log, c.lines);
        EXPECT_FALSE(defaults->values.count(versionKey));
        if (c.stored.count(versionKey)) {
            EXPECT_FALSE(defaults->values.count(displayVersionKey));
        }
        log.clear();
    }
}

TEST_F(UpdateManagerTest, InstalledNoteIsDroppedWhenNotificationsAreNotAllowed) {
    notifier->grantsAuthorization = false;
    defaults->values = {{versionKey, "120"}, {displayVersionKey, "1.2"}};
    makeManager(updater);
    manager->start();
    scheduler->advance(1);
    EXPECT_THAT(notifier->posted, IsEmpty());
    EXPECT_TRUE(logged({DiagnosticLogLevel::warn, "notification not authorized id=local.tavrilune.update.installed"}));
    EXPECT_EQ(updater->checkCount, 0) << "no fallback for the installed note";
    EXPECT_THAT(defaults->values, IsEmpty());
}

// Checks the user asks for.

TEST_F(UpdateManagerTest, ManualCheckOpensTheChannelsWindowAndFoundUpdateIsNotDownloadingInBackground) {
    updater->automaticallyDownloads = true;
    makeStartedManager();
    manager->checkForUpdates();
    EXPECT_EQ(prompter->activations, 1);
    EXPECT_EQ(updater->checkCount, 1);
    EXPECT_TRUE(manager->isManualCheckInFlight());
    EXPECT_THAT(prompter->alerts, IsEmpty());

    channel().updateFound(update12);
    EXPECT_EQ(manager->downloadingVersion(), std::nullopt);

    channel().updateCycleFinished(0, std::nullopt);
    EXPECT_FALSE(manager->isManualCheckInFlight());
    EXPECT_THAT(log, ElementsAre(LogLine{DiagnosticLogLevel::info, "manual check"},
                                 LogLine{DiagnosticLogLevel::info, "found update version=1.2 build=120"},
                                 LogLine{DiagnosticLogLevel::info, "cycle finished check=0 error=-"}));
}

TEST_F(UpdateManagerTest, ManualCheckWhileTheChannelIsBusyExplains) {
    struct Case {
        const char* name;
        std::optional<UpdateItem> downloading;
        UpdateAlert alert;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"downloading",
         update12,
         {"正在下载 Tavrilune v1.2", "新版本正在后台下载，下载完成后会自动安装并发送系统通知。", {"好"}},
         "manual check busy sessionInProgress=true downloading=1.2"},
        {"checking",
         std::nullopt,
         {"正在检查更新", "上一次检查还没有结束，请稍后再试。", {"好"}},
         "manual check busy sessionInProgress=true downloading=-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        updater = std::make_shared<FakeUpdater>();
        updater->automaticallyDownloads = true;
        prompter->alerts.clear();
        makeStartedManager();
        if (c.downloading) {
            channel().updateFound(*c.downloading);
        }
        updater->canCheck = false;
        updater->inSession = true;
        log.clear();

        manager->checkForUpdates();

        EXPECT_EQ(updater->checkCount, 0);
        EXPECT_FALSE(manager->isManualCheckInFlight());
        EXPECT_THAT(prompter->alerts, ElementsAre(c.alert));
        EXPECT_THAT(log, ElementsAre(LogLine{DiagnosticLogLevel::warn, c.line}));
    }
}

// Background finds and downloads.

TEST_F(UpdateManagerTest, BackgroundFindDownloadsOnlyWithAutomaticDownloadsAndARealUpdate) {
    struct Case {
        const char* name;
        bool automaticDownloads;
        bool informationOnly;
        std::optional<std::string> downloading;
    };
    const Case cases[] = {
        {"downloads", true, false, "1.2"},
        {"automatic downloads off", false, false, std::nullopt},
        {"information only", true, true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        updater = std::make_shared<FakeUpdater>();
        updater->automaticallyDownloads = c.automaticDownloads;
        makeStartedManager();
        channel().updateFound({"1.2", "120", c.informationOnly});
        EXPECT_EQ(manager->downloadingVersion(), c.downloading);
        EXPECT_THAT(log, ElementsAre(LogLine{DiagnosticLogLevel::info, "found update version=1.2 build=120"}));
    }
}

TEST_F(UpdateManagerTest, EndOfADownloadClearsTheDownloadingVersion) {
    updater->automaticallyDownloads = true;
    makeStartedManager();

    channel().updateFound(update12);
    channel().updateAborted({"update.errors", 4, "签名无效", false});
    EXPECT_EQ(manager->downloadingVersion(), std::nullopt);

    channel().updateFound(update12);
    updater->lastCheckDate = clock->now();
    channel().updateCycleFinished(1, UpdateError{"net", -1009, "网络已断开", false});
    EXPECT_EQ(manager->downloadingVersion(), std::nullopt);
    EXPECT_EQ(manager->lastCheckDate(), clock->now());

    channel().noUpdateFound({"update.errors", 1001, "已是最新版本", true});
    channel().updateAborted({"update.errors", 1001, "已是最新版本", true});

    EXPECT_THAT(log,
                ElementsAre(LogLine{DiagnosticLogLevel::info, "found update version=1.2 build=120"},
                            LogLine{DiagnosticLogLevel::error, "update aborted domain=update.errors code=4 签名无效"},
                            LogLine{DiagnosticLogLevel::info, "found update version=1.2 build=120"},
                            LogLine{DiagnosticLogLevel::info, "cycle finished check=1 error=网络已断开"},
                            LogLine{DiagnosticLogLevel::info, "no update: 已是最新版本"}));
}

TEST_F(UpdateManagerTest, DownloadedUpdateRemembersItsVersionAndInstallsOnTheNextTurnWhenIdle) {
    updater->automaticallyDownloads = true;
    makeStartedManager();
    channel().updateFound(update12);
    int installs = 0;

    download(update12, installs);

    EXPECT_EQ(defaults->values, (std::map<std::string, std::string>{{versionKey, "120"}, {displayVersionKey, "1.2"}}));
    EXPECT_EQ(manager->pendingInstallVersion(), "1.2");
    EXPECT_EQ(manager->downloadingVersion(), std::nullopt);
    EXPECT_EQ(installs, 0) << "the idle check waits for a later turn";

    scheduler->runReady();

    EXPECT_EQ(installs, 1);
    EXPECT_FALSE(manager->hasImmediateInstallHandler());
    EXPECT_FALSE(manager->isWaitingToInstall());
    EXPECT_EQ(manager->pendingInstallVersion(), "1.2");
    EXPECT_THAT(log,
                ElementsAre(LogLine{DiagnosticLogLevel::info, "found update version=1.2 build=120"},
                            LogLine{DiagnosticLogLevel::info, "update downloaded version=1.2 build=120 busy=false"},
                            LogLine{DiagnosticLogLevel::info, "installing downloaded update version=1.2"}));
}

TEST_F(UpdateManagerTest, DownloadedUpdateWaitsWhileBusyAndInstallsOnTheFirstIdleRetry) {
    makeStartedManager();
    busy = true;
    int installs = 0;

    download(update12, installs);
    scheduler->runReady();
    ASSERT_EQ(scheduler->repeatingTasks().size(), 1u);
    EXPECT_EQ(scheduler->repeatingTasks()[0].intervalSeconds, 30);

    scheduler->advance(29.9);
    EXPECT_EQ(installs, 0);
    scheduler->advance(0.1);
    EXPECT_EQ(installs, 0) << "still busy at the first retry";
    EXPECT_TRUE(manager->isWaitingToInstall());

    busy = false;
    scheduler->advance(29.9);
    EXPECT_EQ(installs, 0);
    scheduler->advance(0.1);
    EXPECT_EQ(installs, 1);
    EXPECT_FALSE(manager->isWaitingToInstall());
    EXPECT_EQ(scheduler->pendingCount(), 0u);

    scheduler->advance(120);
    EXPECT_EQ(installs, 1);
    EXPECT_THAT(log, ElementsAre(LogLine{DiagnosticLogLevel::info, "update downloaded version=1.2 build=120 busy=true"},
                                 LogLine{DiagnosticLogLevel::info, "installing downloaded update version=1.2"}));
}

TEST_F(UpdateManagerTest, SecondDownloadReplacesTheFirstAndKeepsOneWait) {
    makeStartedManager();
    busy = true;
    int firstInstalls = 0;
    int secondInstalls = 0;

    download(update12, firstInstalls);
    scheduler->runReady();
    download({"1.3", "130", false}, secondInstalls);
    scheduler->runReady();

    EXPECT_EQ(scheduler->repeatingTasks().size(), 1u);
    EXPECT_EQ(defaults->values[versionKey], "130");
    busy = false;
    scheduler->advance(30);
    EXPECT_EQ(firstInstalls, 0);
    EXPECT_EQ(secondInstalls, 1);
    EXPECT_TRUE(logged({DiagnosticLogLevel::info, "installing downloaded update version=1.3"}));
}

TEST_F(UpdateManagerTest, MenuCheckWhileAnUpdateWaitsAsksToInstallIt) {
    struct Case {
        const char* name;
        int answer;
        int installs;
    };
    const Case cases[] = {{"立即安装 installs though a panel is open", 0, 1}, {"稍后 keeps waiting", 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        updater = std::make_shared<FakeUpdater>();
        prompter->alerts.clear();
        makeStartedManager();
        busy = true;
        int installs = 0;
        download(update12, installs);
        scheduler->runReady();

        prompter->answers = {c.answer};
        manager->checkForUpdates();

        EXPECT_EQ(updater->checkCount, 0);
        EXPECT_THAT(prompter->alerts, ElementsAre(UpdateAlert{"Tavrilune v1.2 已下载",
                                                              "安装需要重新打开 Tavrilune，屏幕上的贴图会被关闭。"
                                                              "不安装的话，会在面板和贴图都关闭后自动安装。",
                                                              {"立即安装", "稍后"}}));
        EXPECT_EQ(installs, c.installs);
        EXPECT_EQ(manager->isWaitingToInstall(), c.installs == 0);
        EXPECT_TRUE(logged({DiagnosticLogLevel::info, "manual check: update already downloaded"}));
        busy = false;
    }
}

TEST_F(UpdateManagerTest, ManagerGoneStopsTheWait) {
    makeStartedManager();
    busy = true;
    int installs = 0;
    download(update12, installs);
    manager.reset();
    EXPECT_EQ(scheduler->pendingCount(), 0u);
    EXPECT_EQ(updater->delegate, nullptr);
    EXPECT_FALSE(notifier->responseHandler);
}

// Scheduled reminders.

TEST_F(UpdateManagerTest, ScheduledFindIsAnnouncedByANotificationUntilTheUserAttends) {
    makeStartedManager();
    EXPECT_TRUE(channel().supportsGentleScheduledReminders());
    EXPECT_FALSE(channel().shouldShowScheduledUpdateItself(update12));

    channel().willShowUpdate(true, update12);
    EXPECT_THAT(notifier->posted, IsEmpty());

    channel().willShowUpdate(false, update12);
    EXPECT_EQ(manager->availableVersion(), "1.2");
    const UserNotification expected{availableID, "Tavrilune v1.2 可以更新了", "点按查看更新内容并安装。"};
    EXPECT_THAT(notifier->posted, ElementsAre(expected));

    channel().willShowUpdate(false, {"1.3", "130", false});
    EXPECT_EQ(notifier->delivered.size(), 1u) << "a newer reminder replaces the older";
    EXPECT_EQ(notifier->delivered[availableID].title, "Tavrilune v1.3 可以更新了");

    channel().userAttendedToUpdate(update12);
    EXPECT_EQ(manager->availableVersion(), std::nullopt);
    EXPECT_THAT(notifier->removed, ElementsAre(availableID));
    EXPECT_THAT(notifier->delivered, IsEmpty());
    EXPECT_THAT(log, ElementsAre(LogLine{DiagnosticLogLevel::info, "scheduled update reminder version=1.2"},
                                 LogLine{DiagnosticLogLevel::info, "scheduled update reminder version=1.3"}));
}

TEST_F(UpdateManagerTest, EndOfTheSessionEndsTheReminder) {
    makeStartedManager();
    channel().willShowUpdate(false, update12);
    channel().updateSessionWillFinish();
    EXPECT_EQ(manager->availableVersion(), std::nullopt);
    EXPECT_THAT(notifier->removed, ElementsAre(availableID));
}

TEST_F(UpdateManagerTest, ClickOnTheReminderOpensTheCheckWindowAndOtherClicksDoNothing) {
    makeStartedManager();
    channel().willShowUpdate(false, update12);

    notifier->respond(availableID, false);
    notifier->respond(installedID, true);
    scheduler->runReady();
    EXPECT_EQ(updater->checkCount, 0);

    notifier->respond(availableID, true);
    EXPECT_EQ(updater->checkCount, 0) << "answered on a later turn";
    scheduler->runReady();
    EXPECT_EQ(updater->checkCount, 1);
}

TEST_F(UpdateManagerTest, ReminderFallsBackToTheCheckWindowWhenNotificationsAreNotAllowed) {
    makeStartedManager();
    notifier->grantsAuthorization = false;
    channel().willShowUpdate(false, update12);
    EXPECT_THAT(notifier->posted, IsEmpty());
    EXPECT_EQ(manager->availableVersion(), "1.2");
    EXPECT_EQ(updater->checkCount, 0);
    scheduler->runReady();
    EXPECT_EQ(updater->checkCount, 1);
    EXPECT_TRUE(logged({DiagnosticLogLevel::warn, "notification not authorized id=local.tavrilune.update.available"}));
}

TEST_F(UpdateManagerTest, FailedPostIsLogged) {
    makeStartedManager();
    notifier->postError = "通知服务没有响应";
    channel().willShowUpdate(false, update12);
    scheduler->runReady();
    EXPECT_EQ(updater->checkCount, 0);
    EXPECT_TRUE(logged(
        {DiagnosticLogLevel::error, "notification failed id=local.tavrilune.update.available error=通知服务没有响应"}));
}

TEST_F(UpdateManagerTest, AuthorizationRequestLogsTheAnswer) {
    makeStartedManager();
    manager->requestNotificationAuthorization();
    notifier->grantsAuthorization = false;
    notifier->authorizationError = "没有通知服务";
    manager->requestNotificationAuthorization();
    EXPECT_THAT(log, ElementsAre(LogLine{DiagnosticLogLevel::info, "notification authorization granted=true error=-"},
                                 LogLine{DiagnosticLogLevel::info,
                                         "notification authorization granted=false error=没有通知服务"}));
}

} // namespace
} // namespace tavrilune
