#include "app/shell/delegate/AppDelegate.h"

#include <cstring>
#include <utility>

#include <fmt/format.h>

#include <QPointer>

#include "app/clipboard/ClipboardCoordinator.h"
#include "app/clipboard/ExternalApplicationTracker.h"
#include "app/diagnostics/DiagnosticLogger.h"
#include "app/platform/GlobalHotKeyBackend.h"
#include "app/platform/Notifier.h"
#include "app/platform/Scheduler.h"
#include "app/shell/HotKeyManager.h"
#include "app/shell/ShortcutRecordingState.h"
#include "app/shell/UpdateManager.h"
#include "app/state/AppStateDiagnostics.h"
#include "core/diagnostics/DiagnosticLog.h"
#include "core/recording/ScreenRecordTemporaryFolder.h"

namespace tavrilune {

AppDelegate::AppDelegate(Services services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      appState_(services_.appState),
      clipboardCoordinator_(services_.clipboardCoordinator),
      updateManager_(services_.updateManager),
      externalApplicationTracker_(services_.externalApplicationTracker),
      screenshotController_(services_.screenshotController) {}

AppDelegate::~AppDelegate() {
    // The store and the recorder outlive nothing of the delegate's, but they are shared:
    // their callbacks must not reach a manager or panels that are going away.
    if (services_.shortcutRecordingState) {
        services_.shortcutRecordingState->onRecordingChange = nullptr;
    }
}

void AppDelegate::log(DiagnosticLogLevel level, DiagnosticLogCategory category, std::string_view message) const {
    if (services_.log) {
        services_.log(level, category, message);
    }
}

// MARK: Launching

void AppDelegate::applicationDidFinishLaunching() {
    log(DiagnosticLogLevel::info, DiagnosticLogCategory::launch, "applicationDidFinishLaunching");
    // An X11 program has no Dock icon to hide and no main menu bar to fill: the
    // accessory policy and the Edit menu have nothing to do here, and the panels
    // perform the standard edit keys themselves.

    appState_->load();

    if (updateManager_->updaterController() != nullptr) {
        log(DiagnosticLogLevel::info, DiagnosticLogCategory::launch, "Tavrilune updater configured");
    }
    updateManager_->isBusy = [self = QPointer<AppDelegate>(this)] { return self && self->isBusyForAutomaticUpdate(); };
    updateManager_->start();

    logDiagnosticsSnapshot();

    appState_->refreshLaunchAtLoginStatus();
    appState_->cleanupExpiredRecords();
    configurePanels();
    applyThemeSetting();
    configureStatusItem();

    clipboardCoordinator_->configure(std::weak_ptr<ClipboardIngestionSink>(appState_));
    clipboardCoordinator_->start();

    screenshotController_->attach(appState_, [self = QPointer<AppDelegate>(this)] {
        if (self) {
            self->showSettingsPanel();
        }
    });

    createHotKeyManager();

    appState_->onHotKeysRequested = [self = QPointer<AppDelegate>(this)](const HotKeyAssignmentSet& assignments) {
        if (!self || !self->hotKeyManager_) {
            return false;
        }
        return self->hotKeyManager_->update(assignments);
    };
    appState_->onSettingsChanged = [self = QPointer<AppDelegate>(this)](const AppSettingsChange& change,
                                                                        const AppSettings&) {
        if (self) {
            self->settingsDidChange(change);
        }
    };

    sweepRecordingTemporaryFolder();
}

void AppDelegate::sweepRecordingTemporaryFolder() {
    if (!services_.recordingTemporaryFolder || !services_.runDetached) {
        return;
    }
    // Nothing else cleans that folder: crashes leave files there, and messages name
    // files kept on purpose for as long as they are of use.
    // A folder that is a link, or not this user's own, is left alone: what it leads to
    // is not the program's to delete.
    services_.runDetached([files = services_.fileSystem, folder = services_.recordingTemporaryFolder(),
                           now = services_.clock->now(), log = services_.log] {
        const auto refused = ScreenRecordTemporaryFolder::sweep(*files, folder, now);
        if (refused && log) {
            log(DiagnosticLogLevel::warn, DiagnosticLogCategory::screenshot,
                fmt::format("temporary folder sweep refused path={} reason={}", DiagnosticLogger::pathForLog(folder),
                            std::strerror(refused->errorNumber())));
        }
    });
}

void AppDelegate::logDiagnosticsSnapshot() {
    if (!services_.diagnostics || !services_.platform) {
        return;
    }
    services_.diagnostics->setSessionLaunchedAt(services_.clock->now());
    const DiagnosticExportSnapshot snapshot =
        services_.diagnostics->makeSnapshot(diagnosticStateValues(*appState_), *services_.platform);
    log(DiagnosticLogLevel::info, DiagnosticLogCategory::launch, snapshot.sessionLogMessage());
    log(DiagnosticLogLevel::info, DiagnosticLogCategory::launch, snapshot.hotKeysLogMessage());
}

void AppDelegate::createHotKeyManager() {
    const QPointer<AppDelegate> self(this);
    HotKeyManager::Actions actions{
        [self] {
            if (self) {
                self->showHistoryPanel();
            }
        },
        [self] {
            if (self) {
                self->showTodoPanel();
            }
        },
        [self] {
            if (self) {
                self->showCollagePanel();
            }
        },
        [self] {
            if (self) {
                self->startScreenshot(false);
            }
        },
        [self] {
            if (self) {
                self->startScreenshot(true);
            }
        },
        [self](const QuickActionBinding& binding) {
            if (self) {
                self->performQuickAction(binding);
            }
        },
    };
    hotKeyManager_ =
        std::make_shared<HotKeyManager>(HotKeyAssignmentSet::from(appState_->settings()), std::move(actions),
                                        services_.hotKeyBackend, *services_.shortcutRecordingState);
    hotKeyManager_->onRegistrationFailure = [self](const std::string& message) {
        if (self) {
            self->appState_->setHotKeyMessage(message);
        }
    };
    (void)hotKeyManager_->start();

    // Global keys are let go while a shortcut is being recorded, so that the recorder
    // sees the combination instead of the action it triggers.
    services_.shortcutRecordingState->onRecordingChange =
        [manager = std::weak_ptr<HotKeyManager>(hotKeyManager_)](bool isRecording) {
            if (auto strong = manager.lock()) {
                strong->setSuspended(isRecording);
            }
        };
}

void AppDelegate::settingsDidChange(const AppSettingsChange& change) {
    if (change.autoHideChanged) {
        applyAutoHideSetting();
    }
    if (change.themeChanged) {
        applyThemeSetting();
    }
    if (change.historyPanelStyleChanged) {
        configureHistoryPanelContent();
        scheduleHistoryPanelPrewarm();
    }
    if (change.panelPlacementChanged) {
        applyPanelPlacementSettings();
    }
    // New hot keys reach the manager through onHotKeysRequested before they are saved.
}

// MARK: Termination

void AppDelegate::applicationWillTerminate() {
    if (hasTerminated_) {
        return;
    }
    hasTerminated_ = true;
    // However an owner, an export or an engine behaves, the program ends soon after it was
    // asked to: what is not done by the deadline is given up or kept as it stands.
    auto deadlinePassed = std::make_shared<bool>(false);
    std::unique_ptr<ScheduledTask> deadline;
    if (services_.scheduler) {
        deadline = services_.scheduler->schedule(quitDeadlineSeconds, [deadlinePassed] { *deadlinePassed = true; });
    }
    // A recording under way is finished and saved, never ended with the process; it is
    // ready before storage closes, since where it goes is a setting.
    auto kept = std::make_shared<std::optional<RecordingKeptAtQuit>>();
    const bool keeping =
        screenshotController_->keepRecordingAtQuit([kept](RecordingKeptAtQuit outcome) { *kept = std::move(outcome); });
    // What was copied before the request to end is stored before storage closes: a
    // logout right after a copy must not lose it. Only then are polling and ingestion
    // stopped for good.
    clipboardCoordinator_->finishCaptures();
    if (services_.runUntil) {
        services_.runUntil([this, keeping, kept, deadlinePassed] {
            return *deadlinePassed ||
                   (!clipboardCoordinator_->hasCapturesUnderway() && (!keeping || kept->has_value()));
        });
    }
    clipboardCoordinator_->giveUpCaptures();
    if (keeping && !kept->has_value()) {
        log(DiagnosticLogLevel::warn, DiagnosticLogCategory::screenshot,
            fmt::format("record unfinished {}s after quit, kept as it stands", quitDeadlineSeconds));
        screenshotController_->keepRecordingAsItStandsAtQuit();
    }
    if (kept->has_value()) {
        tellRecordingKeptAtQuit(**kept, deadlinePassed);
    }
    deadline.reset();
    clipboardCoordinator_->stop();
    // A change made while a record insert ran counts as pending too; the save is one job
    // on the persistence queue, so it lands after the insert's queued write.
    if (appState_->hasPendingSettingsSave()) {
        (void)appState_->save();
    }
    appState_->cancelHistoryMaintenance();
    appState_->databasePersistence().forceClose();
}

// The notice is waited for like the recording, within the same deadline: the program
// ends right after it. Posted after the deadline, it is sent and not waited for.
void AppDelegate::tellRecordingKeptAtQuit(const RecordingKeptAtQuit& outcome,
                                          const std::shared_ptr<bool>& deadlinePassed) {
    std::string body;
    if (outcome.file) {
        body = "退出前的录屏已保存到 " + outcome.file->string();
        log(DiagnosticLogLevel::info, DiagnosticLogCategory::screenshot,
            "record saved at quit path=" + DiagnosticLogPolicy::pathForLog(*outcome.file));
    } else {
        body = "退出前的录屏未能保存：" + outcome.failure;
        log(DiagnosticLogLevel::warn, DiagnosticLogCategory::screenshot,
            "record not saved at quit reason=" + outcome.failure);
    }
    if (!services_.notifier) {
        return;
    }
    auto answered = std::make_shared<bool>(false);
    services_.notifier->post({std::string(recordingKeptNotificationID), "Tavrilune 录屏", body},
                             [answered](const std::optional<std::string>&) { *answered = true; });
    if (services_.runUntil) {
        services_.runUntil([answered, deadlinePassed] { return *answered || *deadlinePassed; });
    }
}

// MARK: Busy predicates

bool AppDelegate::isOpen(const FloatingPanelController* panel) {
    return panel != nullptr && panel->window().isShown() && !panel->isAnimatingHide();
}

bool AppDelegate::isMenuBarDropdownOpen() const {
    return menuBarDropdown_ && menuBarDropdown_->isVisible() && !menuBarDropdown_->isAnimatingHide();
}

bool AppDelegate::isBusyForAutomaticUpdate() const {
    if (screenshotController_->phase() != CaptureInteractionState::idle) {
        return true;
    }
    for (const auto* panel : {historyPanel_.get(), todoPanel_.get(), settingsPanel_.get(), collagePanel_.get()}) {
        if (isOpen(panel)) {
            return true;
        }
    }
    if (isMenuBarDropdownOpen()) {
        return true;
    }
    return services_.pinBoard && services_.pinBoard->hasPins();
}

bool AppDelegate::isCaptureBusy() const {
    if (screenshotController_->hasActiveSavePanel()) {
        return true;
    }
    switch (screenshotController_->phase()) {
    case CaptureInteractionState::scrollingCapture:
    case CaptureInteractionState::countdown:
    case CaptureInteractionState::exporting: return true;
    case CaptureInteractionState::idle:
    case CaptureInteractionState::selecting:
    case CaptureInteractionState::annotating:
    case CaptureInteractionState::recording: return false;
    }
    return false;
}

bool AppDelegate::refuseWhileCaptureBusy() {
    if (!isCaptureBusy()) {
        return false;
    }
    appState_->setPermissionMessage(std::string(captureBusyNotice));
    return true;
}

} // namespace tavrilune
