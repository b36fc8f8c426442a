#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/platform/UpdateControls.h"
#include "app/platform/Updater.h"
#include "core/diagnostics/DiagnosticLog.h"

namespace tavrilune {

class Notifier;
struct NotificationResponse;
class Scheduler;
class ScheduledTask;
class UpdatePrompter;
class UserDefaults;

// The program's own policy on top of the update channel: a downloaded automatic update
// is installed only while the user is not busy (retried every 30 seconds), a scheduled
// check's find is announced by a notification, the first start after an automatic
// update says so, and the state is published for the settings panel. Without an update
// channel every operation does nothing. Main thread only.
class UpdateManager final : public UpdateControls, private UpdaterDelegate {
    Q_OBJECT

public:
    static constexpr std::string_view pendingAutoUpdateVersionKey = "TavrilunePendingAutoUpdateVersion";
    static constexpr std::string_view pendingAutoUpdateDisplayVersionKey = "TavrilunePendingAutoUpdateDisplayVersion";
    static constexpr std::string_view availableNotificationID = "local.tavrilune.update.available";
    static constexpr std::string_view installedNotificationID = "local.tavrilune.update.installed";
    static constexpr double installRetryInterval = 30;

    // Where the manager's lines go; the program's diagnostic log unless a test listens.
    using LogSink = std::function<void(DiagnosticLogLevel, std::string_view message)>;
    static LogSink diagnosticLog();

    struct Dependencies {
        std::shared_ptr<Updater> updater;
        std::shared_ptr<Notifier> notifier;
        std::shared_ptr<UserDefaults> defaults;
        std::shared_ptr<UpdatePrompter> prompter;
        std::shared_ptr<Scheduler> scheduler;
        // The build number of the running program; empty when the build carries none.
        std::string runningBuildVersion;
        LogSink log = diagnosticLog();
    };

    explicit UpdateManager(Dependencies dependencies);
    ~UpdateManager() override;
    UpdateManager(const UpdateManager&) = delete;
    UpdateManager& operator=(const UpdateManager&) = delete;

    // True while a capture is under way, a panel or the dropdown is on screen or a
    // screenshot is pinned; a downloaded update waits until it answers false.
    std::function<bool()> isBusy = [] { return false; };

    Updater* updaterController() const override { return isConfigured() ? updater_.get() : nullptr; }

    void start();
    void checkForUpdates() override;
    void refreshState() override;
    void requestNotificationAuthorization() override;

    bool automaticallyChecks() const override { return automaticallyChecks_; }
    bool automaticallyInstalls() const override { return automaticallyInstalls_; }
    std::optional<Date> lastCheckDate() const override { return lastCheckDate_; }
    const std::optional<std::string>& availableVersion() const override { return availableVersion_; }
    const std::optional<std::string>& pendingInstallVersion() const override { return pendingInstallVersion_; }
    const std::optional<std::string>& downloadingVersion() const override { return downloadingVersion_; }

    bool hasStarted() const { return hasStarted_; }
    bool isManualCheckInFlight() const { return isManualCheckInFlight_; }
    bool hasImmediateInstallHandler() const { return static_cast<bool>(immediateInstallHandler_); }
    bool isWaitingToInstall() const { return static_cast<bool>(installRetryTimer_); }

private:
    // UpdaterDelegate
    void updateFound(const UpdateItem& item) override;
    void noUpdateFound(const UpdateError& error) override;
    void updateAborted(const UpdateError& error) override;
    void updateCycleFinished(int checkKind, const std::optional<UpdateError>& error) override;
    bool updateDownloaded(const UpdateItem& item, std::function<void()> installNow) override;
    bool supportsGentleScheduledReminders() override;
    bool shouldShowScheduledUpdateItself(const UpdateItem& item) override;
    void willShowUpdate(bool shownByUpdater, const UpdateItem& item) override;
    void userAttendedToUpdate(const UpdateItem& item) override;
    void updateSessionWillFinish() override;

    bool isConfigured() const { return updater_ && updater_->isConfigured(); }
    void confirmInstallingPendingUpdate();
    void installPendingUpdate();
    void installPendingUpdateWhenIdle();
    void postNotification(std::string_view identifier, std::string title, std::string body,
                          std::function<void()> fallback);
    void announceFinishedAutomaticUpdateIfNeeded();
    void clearAvailableReminder();
    void handleNotificationResponse(const NotificationResponse& response);
    // Runs `job` on a later turn of the main thread, unless the manager is gone by then.
    void defer(std::function<void()> job);
    template <typename T>
    void publish(T& field, T value);

    std::shared_ptr<Updater> updater_;
    std::shared_ptr<Notifier> notifier_;
    std::shared_ptr<UserDefaults> defaults_;
    std::shared_ptr<UpdatePrompter> prompter_;
    std::shared_ptr<Scheduler> scheduler_;
    std::string runningBuildVersion_;
    LogSink log_;

    bool automaticallyChecks_ = false;
    bool automaticallyInstalls_ = false;
    std::optional<Date> lastCheckDate_;
    std::optional<std::string> availableVersion_;
    std::optional<std::string> pendingInstallVersion_;
    std::optional<std::string> downloadingVersion_;

    std::function<void()> immediateInstallHandler_;
    std::unique_ptr<ScheduledTask> installRetryTimer_;
    bool hasStarted_ = false;
    bool isManualCheckInFlight_ = false;

    std::map<std::uint64_t, std::unique_ptr<ScheduledTask>> deferred_;
    std::uint64_t nextDeferredID_ = 1;
    // Answers from the notifier hold this weakly: one may come after the manager is gone.
    std::shared_ptr<UpdateManager*> self_;
};

} // namespace tavrilune
