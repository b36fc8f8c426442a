#include "app/shell/UpdateManager.h"

#include <cmath>
#include <ctime>
#include <utility>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "app/diagnostics/DiagnosticLogger.h"
#include "app/platform/Notifier.h"
#include "app/platform/Scheduler.h"
#include "app/platform/UpdatePrompter.h"
#include "app/platform/UserDefaults.h"

namespace tavrilune {

namespace {

const char* text(bool value) { return value ? "true" : "false"; }

std::string orDash(const std::optional<std::string>& value) { return value ? *value : "-"; }

// The date as the log has always shown it: "2024-05-01 08:30:00 +0000".
std::string logText(Date date) {
    const auto seconds = static_cast<std::time_t>(std::floor(date.secondsSince1970));
    return fmt::format("{:%Y-%m-%d %H:%M:%S} +0000", fmt::gmtime(seconds));
}

} // namespace

UpdateManager::LogSink UpdateManager::diagnosticLog() {
    return [](DiagnosticLogLevel level, std::string_view message) {
        DiagnosticLogger::log(level, DiagnosticLogCategory::update, message);
    };
}

UpdateManager::UpdateManager(Dependencies dependencies)
    : updater_(std::move(dependencies.updater)),
      notifier_(std::move(dependencies.notifier)),
      defaults_(std::move(dependencies.defaults)),
      prompter_(std::move(dependencies.prompter)),
      scheduler_(std::move(dependencies.scheduler)),
      runningBuildVersion_(std::move(dependencies.runningBuildVersion)),
      log_(std::move(dependencies.log)),
      self_(std::make_shared<UpdateManager*>(this)) {
    if (isConfigured()) {
        updater_->setDelegate(this);
    }
}

UpdateManager::~UpdateManager() {
    if (isConfigured()) {
        updater_->setDelegate(nullptr);
    }
    if (hasStarted_) {
        notifier_->setResponseHandler({});
    }
}

template <typename T>
void UpdateManager::publish(T& field, T value) {
    if (field == value) {
        return;
    }
    field = std::move(value);
    Q_EMIT stateChanged();
}

void UpdateManager::start() {
    if (!isConfigured() || hasStarted_) {
        return;
    }
    hasStarted_ = true;
    std::weak_ptr<UpdateManager*> weak = self_;
    notifier_->setResponseHandler([weak](const NotificationResponse& response) {
        if (const auto self = weak.lock()) {
            (*self)->handleNotificationResponse(response);
        }
    });
    updater_->start();
    refreshState();
    const auto lastCheck = updater_->lastUpdateCheckDate();
    log_(DiagnosticLogLevel::info,
         fmt::format("updater started autoCheck={} autoInstall={} interval={} lastCheck={}",
                     text(updater_->automaticallyChecksForUpdates()), text(updater_->automaticallyDownloadsUpdates()),
                     static_cast<long long>(updater_->updateCheckInterval()),
                     lastCheck ? logText(*lastCheck) : "never"));
    announceFinishedAutomaticUpdateIfNeeded();
}

void UpdateManager::announceFinishedAutomaticUpdateIfNeeded() {
    const auto buildVersion = defaults_->string(std::string(pendingAutoUpdateVersionKey));
    if (!buildVersion) {
        return;
    }
    const std::string displayVersion =
        defaults_->string(std::string(pendingAutoUpdateDisplayVersionKey)).value_or(*buildVersion);
    defaults_->remove(std::string(pendingAutoUpdateVersionKey));
    defaults_->remove(std::string(pendingAutoUpdateDisplayVersionKey));
    if (runningBuildVersion_.empty() || *buildVersion != runningBuildVersion_) {
        log_(DiagnosticLogLevel::warn, fmt::format("automatic update not applied pending={} current={}", *buildVersion,
                                                   runningBuildVersion_.empty() ? "-" : runningBuildVersion_));
        return;
    }
    log_(DiagnosticLogLevel::info,
         fmt::format("automatic update applied version={} build={}", displayVersion, *buildVersion));
    postNotification(installedNotificationID, "Tavrilune 已更新到 v" + displayVersion, "新版本已自动安装并重新打开。",
                     {});
}

void UpdateManager::checkForUpdates() {
    if (!isConfigured()) {
        return;
    }
    prompter_->activateApplication();
    if (immediateInstallHandler_) {
        log_(DiagnosticLogLevel::info, "manual check: update already downloaded");
        confirmInstallingPendingUpdate();
        return;
    }
    if (!updater_->canCheckForUpdates()) {
        log_(DiagnosticLogLevel::warn, fmt::format("manual check busy sessionInProgress={} downloading={}",
                                                   text(updater_->sessionInProgress()), orDash(downloadingVersion_)));
        if (downloadingVersion_) {
            prompter_->runModal({"正在下载 Tavrilune v" + *downloadingVersion_,
                                 "新版本正在后台下载，下载完成后会自动安装并发送系统通知。",
                                 {"好"}});
        } else {
            prompter_->runModal({"正在检查更新", "上一次检查还没有结束，请稍后再试。", {"好"}});
        }
        return;
    }
    log_(DiagnosticLogLevel::info, "manual check");
    isManualCheckInFlight_ = true;
    updater_->checkForUpdates();
}

void UpdateManager::confirmInstallingPendingUpdate() {
    const UpdateAlert alert{
        "Tavrilune v" + pendingInstallVersion_.value_or("新版本") + " 已下载",
        "安装需要重新打开 Tavrilune，屏幕上的贴图会被关闭。不安装的话，会在面板和贴图都关闭后自动安装。",
        {"立即安装", "稍后"}};
    if (prompter_->runModal(alert) == 0) {
        installPendingUpdate();
    }
}

void UpdateManager::installPendingUpdate() {
    if (!immediateInstallHandler_) {
        return;
    }
    installRetryTimer_.reset();
    const auto handler = std::exchange(immediateInstallHandler_, nullptr);
    log_(DiagnosticLogLevel::info,
         fmt::format("installing downloaded update version={}", orDash(pendingInstallVersion_)));
    handler();
}

void UpdateManager::installPendingUpdateWhenIdle() {
    if (!immediateInstallHandler_) {
        return;
    }
    if (!isBusy()) {
        installPendingUpdate();
        return;
    }
    if (installRetryTimer_) {
        return;
    }
    // The timer belongs to the manager, so no tick can outlive it.
    installRetryTimer_ =
        scheduler_->scheduleRepeating(installRetryInterval, 0, [this] { installPendingUpdateWhenIdle(); });
}

void UpdateManager::refreshState() {
    if (!isConfigured()) {
        return;
    }
    publish(automaticallyChecks_, updater_->automaticallyChecksForUpdates());
    publish(automaticallyInstalls_, updater_->automaticallyDownloadsUpdates());
    publish(lastCheckDate_, updater_->lastUpdateCheckDate());
}

void UpdateManager::requestNotificationAuthorization() {
    if (!isConfigured()) {
        return;
    }
    std::weak_ptr<UpdateManager*> weak = self_;
    notifier_->requestAuthorization([weak](bool granted, const std::optional<std::string>& error) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        (*self)->log_(DiagnosticLogLevel::info,
                      fmt::format("notification authorization granted={} error={}", text(granted), orDash(error)));
    });
}

void UpdateManager::postNotification(std::string_view identifier, std::string title, std::string body,
                                     std::function<void()> fallback) {
    std::weak_ptr<UpdateManager*> weak = self_;
    UserNotification notification{std::string(identifier), std::move(title), std::move(body)};
    // Asked anew for every post: the user may have changed their mind since.
    notifier_->requestAuthorization([weak, notification = std::move(notification),
                                     fallback = std::move(fallback)](bool granted, const std::optional<std::string>&) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        UpdateManager& manager = **self;
        if (!granted) {
            manager.log_(DiagnosticLogLevel::warn, "notification not authorized id=" + notification.identifier);
            if (fallback) {
                manager.defer(fallback);
            }
            return;
        }
        manager.notifier_->post(
            notification, [weak, identifier = notification.identifier](const std::optional<std::string>& error) {
                const auto self = weak.lock();
                if (!self || !error) {
                    return;
                }
                (*self)->log_(DiagnosticLogLevel::error,
                              fmt::format("notification failed id={} error={}", identifier, *error));
            });
    });
}

void UpdateManager::handleNotificationResponse(const NotificationResponse& response) {
    if (response.identifier != availableNotificationID || !response.isDefaultAction) {
        return;
    }
    defer([this] { checkForUpdates(); });
}

void UpdateManager::defer(std::function<void()> job) {
    const std::uint64_t id = nextDeferredID_++;
    deferred_[id] = scheduler_->schedule(0, [this, id, job = std::move(job)] {
        const auto run = job;
        deferred_.erase(id);
        run();
    });
}

void UpdateManager::clearAvailableReminder() {
    publish(availableVersion_, std::optional<std::string>());
    notifier_->remove(std::string(availableNotificationID));
}

void UpdateManager::updateFound(const UpdateItem& item) {
    log_(DiagnosticLogLevel::info,
         fmt::format("found update version={} build={}", item.displayVersion, item.buildVersion));
    // A check the user started shows the update in the updater's window, so nothing is
    // downloading in the background.
    if (!isManualCheckInFlight_ && updater_->automaticallyDownloadsUpdates() && !item.isInformationOnly) {
        publish(downloadingVersion_, std::optional<std::string>(item.displayVersion));
    }
}

void UpdateManager::noUpdateFound(const UpdateError& error) {
    log_(DiagnosticLogLevel::info, "no update: " + error.localizedDescription);
}

void UpdateManager::updateAborted(const UpdateError& error) {
    publish(downloadingVersion_, std::optional<std::string>());
    if (error.isNoUpdateFound) {
        return;
    }
    log_(DiagnosticLogLevel::error,
         fmt::format("update aborted domain={} code={} {}", error.domain, error.code, error.localizedDescription));
}

void UpdateManager::updateCycleFinished(int checkKind, const std::optional<UpdateError>& error) {
    refreshState();
    isManualCheckInFlight_ = false;
    publish(downloadingVersion_, std::optional<std::string>());
    log_(DiagnosticLogLevel::info, fmt::format("cycle finished check={} error={}", checkKind,
                                               error ? error->localizedDescription : std::string("-")));
}

bool UpdateManager::updateDownloaded(const UpdateItem& item, std::function<void()> installNow) {
    defaults_->setString(std::string(pendingAutoUpdateVersionKey), item.buildVersion);
    defaults_->setString(std::string(pendingAutoUpdateDisplayVersionKey), item.displayVersion);
    publish(pendingInstallVersion_, std::optional<std::string>(item.displayVersion));
    publish(downloadingVersion_, std::optional<std::string>());
    immediateInstallHandler_ = std::move(installNow);
    log_(DiagnosticLogLevel::info, fmt::format("update downloaded version={} build={} busy={}", item.displayVersion,
                                               item.buildVersion, text(isBusy())));
    defer([this] { installPendingUpdateWhenIdle(); });
    return true;
}

bool UpdateManager::supportsGentleScheduledReminders() { return true; }

bool UpdateManager::shouldShowScheduledUpdateItself(const UpdateItem&) { return false; }

void UpdateManager::willShowUpdate(bool shownByUpdater, const UpdateItem& item) {
    if (shownByUpdater) {
        return;
    }
    publish(availableVersion_, std::optional<std::string>(item.displayVersion));
    log_(DiagnosticLogLevel::info, "scheduled update reminder version=" + item.displayVersion);
    postNotification(availableNotificationID, "Tavrilune v" + item.displayVersion + " 可以更新了",
                     "点按查看更新内容并安装。", [this] { checkForUpdates(); });
}

void UpdateManager::userAttendedToUpdate(const UpdateItem&) { clearAvailableReminder(); }

void UpdateManager::updateSessionWillFinish() { clearAvailableReminder(); }

} // namespace tavrilune
