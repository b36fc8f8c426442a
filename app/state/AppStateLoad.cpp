#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/state/AppState.h"
#include "app/state/AppStateTexts.h"
#include "core/storage/PersistentModels.h"

namespace tavrilune {

namespace fs = std::filesystem;

namespace {

std::string_view label(PersistenceLoadState::Kind kind) {
    switch (kind) {
    case PersistenceLoadState::Kind::loaded: return "loaded";
    case PersistenceLoadState::Kind::missing: return "missing";
    case PersistenceLoadState::Kind::recoveredFromBackup: return "recoveredFromBackup";
    case PersistenceLoadState::Kind::corrupt: return "corrupt";
    }
    return "missing";
}

// Newest first; equal dates keep the stored order.
template <typename Item>
std::vector<Item> newestFirst(std::vector<Item> items) {
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return b.createdAt < a.createdAt; });
    return items;
}

} // namespace

void AppState::load() { publishSnapshot(databasePersistence_->load()); }

void AppState::publishSnapshot(PersistenceSnapshot snapshot) {
    const PersistenceLoadState::Kind loadKind = snapshot.loadState.kind();
    publish(persistenceLoadState_, std::move(snapshot.loadState), &AppState::persistenceLoadStateChanged);
    persistenceWritesAllowed_ = loadKind != PersistenceLoadState::Kind::corrupt;
    refusesCaptures_ = !persistenceWritesAllowed_;

    const std::size_t snapshotCount = snapshot.records.size();
    std::optional<HistoryCursor> cursor;
    if (!snapshot.records.empty()) {
        const ClipboardRecord& last = snapshot.records.back();
        cursor = HistoryCursor{last.createdAt, last.id, static_cast<std::int64_t>(snapshotCount), std::nullopt};
    }
    if (snapshotCount > historyWindowLimit) {
        snapshot.records.resize(historyWindowLimit);
    }
    publish(records_, std::move(snapshot.records), &AppState::recordsChanged);
    publish(historyUsage_, snapshot.usage, &AppState::historyUsageChanged);
    publish(historyTotalCount_, snapshot.usage.recordCount, &AppState::historyTotalCountChanged);
    // Compared with the whole snapshot, not the window: a JSON snapshot holds every
    // record, so more than 600 of them still means nothing more to fetch.
    const bool hasMore = static_cast<std::int64_t>(snapshotCount) < snapshot.usage.recordCount;
    publish(historyHasMore_, hasMore, &AppState::historyHasMoreChanged);
    historyNextCursor_ = hasMore ? cursor : std::nullopt;

    publish(todos_, newestFirst(std::move(snapshot.todos)), &AppState::todosChanged);
    publish(qrCodes_, newestFirst(std::move(snapshot.qrCodes)), &AppState::qrCodesChanged);
    publish(settings_, std::move(snapshot.settings), &AppState::settingsChanged);

    persistResolvedHotKeyConflictsIfNeeded();

    const std::optional<std::string> message = snapshot.backendMessage;
    lastingPersistenceNotice_ = snapshot.keptDamagedFile ? message : std::nullopt;
    setPersistenceMessage(message);
    std::optional<std::string> reason = std::move(snapshot.loadReason);
    const bool migrated = message && message->find(AppStateTexts::migratedMarker) != std::string::npos;
    suppressNextBudgetCleanup_ = migrated;
    if (migrated && !checkMigrationAgainstArchive()) {
        reason = "reason=migrationCountMismatch";
    }

    loadReason_ = reason;
    std::string line = fmt::format("load state={} writesAllowed={}", label(persistenceLoadState_.kind()),
                                   persistenceWritesAllowed_ ? "true" : "false");
    if (reason) {
        line += " " + *reason;
    }
    // Anything but a plain load is worth a warning: the user sees a sentence about it.
    log(reason ? DiagnosticLogLevel::warn : DiagnosticLogLevel::info, DiagnosticLogCategory::persist, line);

    applyTheme(settings_);
    rebuildManagedImageSizes();
    reconcileScreenshotSnapshots();

    bool usingSQLite = true;
    try {
        usingSQLite = databasePersistence_->isUsingSQLite();
    } catch (...) {
        // Without knowing the backend, nothing is treated as an orphan.
    }
    scheduleManagedStorageMaintenance(!usingSQLite);
    scheduleHistoryMaintenance();
    (void)refreshGroups();
}

std::string AppState::loadStateForLog() const {
    std::string state = fmt::format("state={}", label(persistenceLoadState_.kind()));
    if (loadReason_) {
        // The reason's name only: its error text is in the start-up's line already.
        state += " " + loadReason_->substr(0, loadReason_->find(' '));
    }
    return state;
}

void AppState::prepareHistorySearch() {
    if (!std::exchange(historySearchPrepared_, true)) {
        databasePersistence_->prepareHistorySearch();
    }
}

void AppState::persistResolvedHotKeyConflictsIfNeeded() {
    const HotKeyAssignmentSet stored = HotKeyAssignmentSet::from(settings_);
    const HotKeyAssignmentPolicy::SanitizedAssignment sanitized = HotKeyAssignmentPolicy::sanitizeLoaded(stored);
    if (sanitized.set == stored) {
        return;
    }
    applyAssignmentSet(sanitized.set);

    std::vector<std::string> titles;
    for (const HotKeySlot& slot : sanitized.cleared) {
        titles.push_back(stored.settingsTitle(slot));
    }
    const std::string joined = fmt::format("{}", fmt::join(titles, "、"));
    setHotKeyMessage(joined.empty() ? std::string(AppStateTexts::loadedHotKeyConflictsCleared)
                                    : fmt::format("「{}」与截图等快捷键冲突，已清空该项。", joined));
    log(DiagnosticLogLevel::warn, DiagnosticLogCategory::hotkey,
        fmt::format("cleared conflicting slots={}", fmt::join(titles, ",")));
    if (persistenceWritesAllowed_) {
        (void)save();
    }
}

bool AppState::checkMigrationAgainstArchive() {
    const std::optional<ArchiveCounts> counts = migrationArchiveCounts();
    if (!counts) {
        return true;
    }
    bool matches = false;
    try {
        matches = databasePersistence_->verifyCounts(counts->records, counts->todos, counts->qrCodes);
    } catch (...) {
        matches = false;
    }
    if (matches) {
        return true;
    }
    persistenceWritesAllowed_ = false;
    publish(persistenceLoadState_,
            PersistenceLoadState::corrupt(std::string(AppStateTexts::migrationCountMismatchState)),
            &AppState::persistenceLoadStateChanged);
    setPersistenceMessage(std::string(AppStateTexts::migrationCountMismatch));
    return false;
}

std::optional<AppState::ArchiveCounts> AppState::migrationArchiveCounts() {
    const fs::path support = services_.supportDirectory();
    FileSystem& fileSystem = *services_.fileSystem;
    for (const char* name : {"database.json", "database.json.bak"}) {
        const fs::path candidate = support / name;
        std::optional<FileStatus> status;
        try {
            status = fileSystem.status(candidate);
        } catch (const FileSystemError&) {
            continue;
        }
        // Only a file nobody may write is the archive a migration left behind.
        if (!status || (status->mode & 0222) != 0) {
            continue;
        }
        try {
            const PersistentDatabase archive = PersistentDatabase::decode(fileSystem.readFile(candidate));
            return ArchiveCounts{static_cast<std::int64_t>(archive.records.size()),
                                 static_cast<std::int64_t>(archive.todos.size()),
                                 static_cast<std::int64_t>(archive.qrCodes.size())};
        } catch (...) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// The snapshot store takes its own lock in each call; nothing here holds it, so the
// calls cannot wait on a lock their caller already has.
void AppState::reconcileScreenshotSnapshots() {
    const std::vector<std::string> names = settings_.recentScreenshotRegions.snapshotFileNames();
    if (settings_.rememberScreenshotScreen) {
        screenshotSnapshotStore_->setWritesEnabled(true);
        const std::set<std::string> missing =
            screenshotSnapshotStore_->reconcile(std::set<std::string>(names.begin(), names.end()));
        if (!missing.empty()) {
            updateSettings([&](AppSettings& settings) { settings.recentScreenshotRegions.removeSnapshots(missing); });
        }
        return;
    }
    screenshotSnapshotStore_->setWritesEnabled(false);
    if (!names.empty()) {
        updateSettings([](AppSettings& settings) { (void)settings.recentScreenshotRegions.clearSnapshots(); });
    }
}

void AppState::scheduleHistoryMaintenance() {
    historyMaintenanceTask_ = services_.scheduler->schedule(historyMaintenanceInterval, [this] {
        if (persistenceWritesAllowed_) {
            cleanupExpiredRecords();
        }
        scheduleHistoryMaintenance();
    });
}

} // namespace tavrilune
