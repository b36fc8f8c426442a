#include "app/state/AppState.h"

#include <utility>

#include <QPointer>

#include <fmt/format.h>

#include "app/diagnostics/DiagnosticLogger.h"
#include "app/persistence/PersistenceFailureText.h"
#include "app/platform/BackgroundThreads.h"
#include "app/state/AppStateTexts.h"

namespace tavrilune {

namespace fs = std::filesystem;

namespace {

QString toQString(const std::optional<std::string>& text) { return text ? QString::fromStdString(*text) : QString(); }

// The store writes through a reference to the file system: the two live together as
// long as any background job holds the store.
std::shared_ptr<ScreenshotSnapshotStore> makeSnapshotStore(fs::path directory, std::shared_ptr<FileSystem> files) {
    struct Owner {
        Owner(fs::path directory, std::shared_ptr<FileSystem> files)
            : files(std::move(files)), store(std::move(directory), *this->files) {}
        std::shared_ptr<FileSystem> files;
        ScreenshotSnapshotStore store;
    };
    auto owner = std::make_shared<Owner>(std::move(directory), std::move(files));
    return std::shared_ptr<ScreenshotSnapshotStore>(owner, &owner->store);
}

} // namespace

AppState::LogSink AppState::diagnosticLog() {
    return [](DiagnosticLogLevel level, DiagnosticLogCategory category, std::string_view message) {
        DiagnosticLogger::log(level, category, message);
    };
}

AppState::DetachedRunner AppState::threadPoolRunner() {
    return [](std::function<void()> job) { runInBackground(std::move(job)); };
}

HistoryQuery AppState::defaultHistoryQuery() {
    HistoryQuery query;
    query.limit = defaultPageLimit;
    return query;
}

AppState::AppState(std::shared_ptr<LoginItemService> launchAtLoginManager, Services services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      launchAtLoginManager_(std::move(launchAtLoginManager)),
      settings_(AppSettings::defaults()),
      loadedHistoryQuery_(defaultHistoryQuery()),
      databasePersistence_(std::make_shared<DatabasePersistenceCoordinator>(
          services_.supportDirectory() / "database.json", std::nullopt,
          DatabasePersistenceCoordinator::Services{.supportDirectory = services_.supportDirectory,
                                                   .fileSystem = *services_.fileSystem,
                                                   .clock = *services_.clock,
                                                   .uuidSource = *services_.uuidSource,
                                                   .mainExecutor = *services_.mainExecutor,
                                                   .sqliteBusyTimeout = services_.sqliteBusyTimeout,
                                                   .log = services_.log})),
      screenshotSnapshotStore_(
          makeSnapshotStore(services_.supportDirectory() / "ScreenshotSnapshots", services_.fileSystem)),
      settingsSaveID_(services_.uuidSource->next()),
      activeHistoryQuery_(defaultHistoryQuery()) {}

// Members go in reverse order: the tasks first, so nothing scheduled runs on a store
// that is half gone; the coordinator finishes its queued jobs, whose completions find
// the store gone when they are delivered.
AppState::~AppState() { ingestionStop_.request_stop(); }

QString AppState::permissionMessageText() const { return toQString(permissionMessage_); }
QString AppState::launchAtLoginMessageText() const { return toQString(launchAtLoginMessage_); }
QString AppState::hotKeyMessageText() const { return toQString(hotKeyMessage_); }
QString AppState::persistenceMessageText() const { return toQString(persistenceMessage_); }

void AppState::setPermissionMessage(std::optional<std::string> message) {
    publish(permissionMessage_, std::move(message), &AppState::permissionMessageChanged);
}

void AppState::setHotKeyMessage(std::optional<std::string> message) {
    publish(hotKeyMessage_, std::move(message), &AppState::hotKeyMessageChanged);
}

void AppState::raiseHistoryPresentationID() {
    publish(historyPresentationID_, historyPresentationID_ + 1, &AppState::historyPresentationIDChanged);
}

void AppState::setPersistenceMessage(std::optional<std::string> message) {
    operationPersistenceMessage_ = message;
    // Where the damaged database was kept is said for the whole run, never replaced by
    // what a later operation says.
    if (lastingPersistenceNotice_ && message != lastingPersistenceNotice_) {
        message = message ? *lastingPersistenceNotice_ + "\n" + *message : *lastingPersistenceNotice_;
    }
    publish(persistenceMessage_, std::move(message), &AppState::persistenceMessageChanged);
}

void AppState::reportReadFailure(std::string_view failedPrefix, const std::exception_ptr& failure) {
    if (DatabasePersistenceCoordinator::isNotInitialized(failure)) {
        return;
    }
    setPersistenceMessage(std::string(failedPrefix) + describeFailure(failure));
}

void AppState::raiseHistoryRevision() {
    publish(historyRevision_, historyRevision_ + 1, &AppState::historyRevisionChanged);
}

void AppState::log(DiagnosticLogLevel level, DiagnosticLogCategory category, std::string_view message) const {
    if (services_.log) {
        services_.log(level, category, message);
    }
}

void AppState::reportStoreFailure(std::string_view failedPrefix, std::string_view operation,
                                  const std::exception_ptr& failure) {
    setPersistenceMessage(std::string(failedPrefix) + describeFailure(failure));
    log(DiagnosticLogLevel::error, DiagnosticLogCategory::persist,
        fmt::format("{} failed error={}", operation, diagnosticFailureText(failure)));
}

PersistenceCompletion<void> AppState::reportingStoreFailure(std::string_view failedPrefix, std::string_view operation) {
    return [self = QPointer<AppState>(this), failedPrefix = std::string(failedPrefix),
            operation = std::string(operation)](PersistenceResult<void> saved) {
        if (self && !saved.succeeded()) {
            self->reportStoreFailure(failedPrefix, operation, saved.error());
        }
    };
}

AppState::BackgroundServices AppState::backgroundServices() const {
    return BackgroundServices{databasePersistence_, services_.fileSystem,   services_.clock,
                              services_.uuidSource, services_.mainExecutor, services_.supportDirectory,
                              undoProtectedQRCodes_};
}

bool AppState::save() {
    settingsSaveTask_.reset();
    settingsSaveID_ = services_.uuidSource->next();
    // This save writes what a save deferred by a running insert would have written.
    needsSettingsSaveAfterRecordInsert_ = false;

    if (!persistenceWritesAllowed_) {
        setPersistenceMessage(std::string(AppStateTexts::saveRefused));
        log(DiagnosticLogLevel::error, DiagnosticLogCategory::persist, "settings save blocked=corrupt");
        return false;
    }
    try {
        databasePersistence_->saveSettings(settings_);
        return true;
    } catch (...) {
        reportStoreFailure(AppStateTexts::saveFailedPrefix, "settings save", std::current_exception());
        return false;
    }
}

void AppState::refreshLaunchAtLoginStatus() {
    publish(launchAtLoginMessage_, std::optional<std::string>(), &AppState::launchAtLoginMessageChanged);
    requestLoginItem(std::nullopt);
}

void AppState::setLaunchAtLoginEnabled(bool enabled) { requestLoginItem(enabled); }

void AppState::requestLoginItem(std::optional<bool> change) {
    if (loginItemRequestRunning_) {
        // A waiting change is never replaced by a read: the change reads afterwards anyway.
        if (change || !queuedLoginItemRequest_) {
            queuedLoginItemRequest_ = change;
        }
        return;
    }
    loginItemRequestRunning_ = true;
    services_.runDetached([manager = launchAtLoginManager_, executor = services_.mainExecutor,
                           self = QPointer<AppState>(this), change] {
        std::optional<std::string> failure;
        if (change) {
            try {
                manager->setEnabled(*change);
            } catch (...) {
                failure =
                    std::string(AppStateTexts::launchAtLoginFailedPrefix) + describeFailure(std::current_exception());
            }
        }
        // Whatever happened, the switch shows what the system holds now.
        const LaunchAtLoginStatus status = manager->status();
        executor->post([self, status, failure = std::move(failure), changed = change.has_value()]() mutable {
            if (!self) {
                return;
            }
            self->loginItemRequestRunning_ = false;
            self->publish(self->launchAtLoginStatus_, status, &AppState::launchAtLoginStatusChanged);
            if (changed) {
                self->publish(self->launchAtLoginMessage_, std::move(failure), &AppState::launchAtLoginMessageChanged);
            }
            if (const std::optional<std::optional<bool>> queued = std::exchange(self->queuedLoginItemRequest_, {})) {
                self->requestLoginItem(*queued);
            }
        });
    });
}

void AppState::cancelHistoryMaintenance() { historyMaintenanceTask_.reset(); }

} // namespace tavrilune
