#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/persistence/PersistenceFailureText.h"
#include "app/state/AppState.h"
#include "app/state/AppStateTexts.h"

namespace tavrilune {

namespace {

void copyAssignments(AppSettings& settings, const HotKeyAssignmentSet& set) {
    settings.historyHotKey = set.history;
    settings.todoHotKey = set.todo;
    settings.collageHotKey = set.collage;
    settings.screenshotHotKey = set.screenshot;
    settings.ocrScreenshotHotKey = set.ocrScreenshot;
    settings.pinHotKey = set.pin;
    settings.copyHotKey = set.copy;
    settings.previousScreenshotRegionHotKey = set.previousScreenshotRegion;
    settings.nextScreenshotRegionHotKey = set.nextScreenshotRegion;
    settings.quickActions = set.quickActions;
    settings.favoriteHotKey = set.favorite;
}

} // namespace

void AppState::applyTheme(const AppSettings& settings) {
    services_.themeApplier.applyTheme(settings.theme, settings.themeSurfaceSolidity);
}

void AppState::updateSettings(const std::function<void(AppSettings&)>& change) {
    if (!persistenceWritesAllowed_) {
        setPersistenceMessage(std::string(AppStateTexts::settingsRefused));
        return;
    }
    const AppSettings previous = settings_;
    AppSettings next = settings_;
    change(next);
    try {
        (void)next.historyLimits.validated();
    } catch (const ClipboardHistoryLimitsError&) {
        setPersistenceMessage(std::string(AppStateTexts::invalidHistoryLimits));
        return;
    }
    // Themed views redraw from the controller, so it must hold the theme before anyone
    // is told about the new settings.
    if (next.theme != previous.theme || next.themeSurfaceSolidity != previous.themeSurfaceSolidity) {
        applyTheme(next);
    }
    publish(settings_, std::move(next), &AppState::settingsChanged);
    scheduleSettingsSave();
    if (onSettingsChanged) {
        onSettingsChanged(AppSettingsChange(previous, settings_), settings_);
    }
}

void AppState::applyAssignmentSet(const HotKeyAssignmentSet& set) {
    AppSettings next = settings_;
    copyAssignments(next, set);
    publish(settings_, std::move(next), &AppState::settingsChanged);
}

bool AppState::applyHotKeys(const HotKeyAssignmentSet& draft) {
    const HotKeyAssignmentPolicy::SanitizedAssignment sanitized = HotKeyAssignmentPolicy::sanitizeLoaded(draft);
    if (onHotKeysRequested && !onHotKeysRequested(sanitized.set)) {
        setHotKeyMessage(std::string(AppStateTexts::hotKeyRegistrationFailed));
        return false;
    }
    const AppSettings kept = settings_;
    updateSettings([&](AppSettings& settings) { copyAssignments(settings, sanitized.set); });

    // The guard has no check of its own here: the update and the save each refuse with
    // their own text, and the refusal rolls back like any failed save.
    if (!save()) {
        publish(settings_, kept, &AppState::settingsChanged);
        if (onHotKeysRequested) {
            (void)onHotKeysRequested(HotKeyAssignmentSet::from(kept));
        }
        setHotKeyMessage(std::string(AppStateTexts::hotKeySaveRolledBack));
        log(DiagnosticLogLevel::error, DiagnosticLogCategory::settings, "applyHotKeys rejected=save");
        return false;
    }

    if (sanitized.cleared.empty()) {
        setHotKeyMessage(std::string(AppStateTexts::hotKeysApplied));
    } else {
        std::vector<std::string> titles;
        for (const HotKeySlot& slot : sanitized.cleared) {
            titles.push_back(draft.settingsTitle(slot));
        }
        setHotKeyMessage(fmt::format("{}已清空冲突的「{}」。", AppStateTexts::hotKeysApplied, fmt::join(titles, "、")));
    }
    log(DiagnosticLogLevel::info, DiagnosticLogCategory::settings,
        fmt::format("applyHotKeys ok quickActions={}", settings_.quickActions.size()));
    return true;
}

void AppState::setRememberScreenshotScreen(bool enabled) {
    if (!persistenceWritesAllowed_) {
        setPersistenceMessage(std::string(AppStateTexts::settingsRefused));
        return;
    }
    if (settings_.rememberScreenshotScreen == enabled) {
        return;
    }
    if (enabled) {
        updateSettings([](AppSettings& settings) { settings.rememberScreenshotScreen = true; });
        screenshotSnapshotStore_->setWritesEnabled(true);
        return;
    }
    // The files go only once the settings that no longer name them are on disk; a
    // failed save keeps both as they were.
    const AppSettings kept = settings_;
    updateSettings([](AppSettings& settings) {
        settings.rememberScreenshotScreen = false;
        (void)settings.recentScreenshotRegions.clearSnapshots();
    });
    if (save()) {
        screenshotSnapshotStore_->setWritesEnabled(false);
    } else {
        publish(settings_, kept, &AppState::settingsChanged);
    }
}

void AppState::scheduleSettingsSave() {
    if (recordInsertDepth_ >= 1) {
        needsSettingsSaveAfterRecordInsert_ = true;
        return;
    }
    settingsSaveTask_.reset();
    const Uuid generation = services_.uuidSource->next();
    settingsSaveID_ = generation;
    settingsSaveTask_ =
        services_.scheduler->schedule(settingsSaveDelay, [this, generation] { runDebouncedSettingsSave(generation); });
}

void AppState::runDebouncedSettingsSave(const Uuid& generation) {
    if (settingsSaveID_ != generation || !persistenceWritesAllowed_) {
        return;
    }
    // Saved behind whatever the store's queue is doing, without waiting for it; a later
    // save queues behind this one.
    databasePersistence_->saveSettings(settings_,
                                       reportingStoreFailure(AppStateTexts::saveFailedPrefix, "settings save"));
    settingsSaveTask_.reset();
}

void AppState::beginRecordInsert() {
    if (settingsSaveTask_) {
        needsSettingsSaveAfterRecordInsert_ = true;
    }
    settingsSaveTask_.reset();
    // A save task already due when the insert began finds a foreign generation.
    settingsSaveID_ = services_.uuidSource->next();
    ++recordInsertDepth_;
}

void AppState::endRecordInsert() {
    const std::int64_t before = recordInsertDepth_;
    recordInsertDepth_ = std::max<std::int64_t>(0, recordInsertDepth_ - 1);
    if (before <= 1 && needsSettingsSaveAfterRecordInsert_) {
        needsSettingsSaveAfterRecordInsert_ = false;
        scheduleSettingsSave();
    }
}

} // namespace tavrilune
