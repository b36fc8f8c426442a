#include <string>
#include <utility>

#include <QPointer>

#include "app/persistence/PersistenceFailureText.h"
#include "app/state/AppState.h"
#include "app/state/AppStateTexts.h"
#include "app/state/PersistenceAwait.h"

namespace tavrilune {

QCoro::Task<bool> AppState::applyHistoryLimits(ClipboardHistoryLimits limits,
                                               std::optional<std::int64_t> expectedRevision) {
    QPointer<AppState> self(this);
    if (!persistenceWritesAllowed_) {
        setPersistenceMessage(std::string(AppStateTexts::budgetRefused));
        co_return false;
    }
    ClipboardHistoryLimits validated;
    try {
        validated = limits.validated();
    } catch (const ClipboardHistoryLimitsError& error) {
        setPersistenceMessage(std::string(AppStateTexts::budgetFailedPrefix) + error.description());
        co_return false;
    }
    AppSettings stored = settings_;
    stored.historyLimits = validated;

    PersistenceResult<HistoryCleanupPreview> applied =
        co_await awaitPersistence<HistoryCleanupPreview>([&](PersistenceCompletion<HistoryCleanupPreview> done) {
            databasePersistence_->applyHistoryLimits(stored, expectedRevision, std::move(done));
        });
    if (!self) {
        co_return applied.succeeded();
    }
    if (!applied.succeeded()) {
        reportStoreFailure(AppStateTexts::budgetFailedPrefix, "history limits save", applied.error());
        co_return false;
    }

    // The message of a budget refused before goes with the budget that now took its place.
    if (operationPersistenceMessage_ && operationPersistenceMessage_->starts_with(AppStateTexts::budgetFailedPrefix)) {
        setPersistenceMessage(std::nullopt);
    }
    // Other settings may have changed while storage worked: the new limits go onto the
    // settings as they are now, and a save is scheduled, so that neither a save queued
    // meanwhile brings back the old limits nor the stored copy undoes the other changes.
    const AppSettings previous = settings_;
    AppSettings next = settings_;
    next.historyLimits = validated;
    publish(settings_, std::move(next), &AppState::settingsChanged);
    scheduleSettingsSave();
    if (applied.value().recordCount > 0) {
        raiseHistoryRevision();
    }
    if (onSettingsChanged) {
        onSettingsChanged(AppSettingsChange(previous, settings_), settings_);
    }
    scheduleManagedStorageOrphanCleanup();
    (void)refreshHistoryPage(std::nullopt);
    co_return true;
}

} // namespace tavrilune
