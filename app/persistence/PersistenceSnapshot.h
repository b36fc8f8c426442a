#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/persistence/ManagedPaths.h"
#include "app/persistence/PersistenceCancellationToken.h"
#include "core/model/ClipboardRecord.h"
#include "core/model/HistoryQuery.h"
#include "core/model/PersistenceLoadState.h"
#include "core/model/QRCodeRecord.h"
#include "core/model/TodoItem.h"
#include "core/settings/AppSettings.h"
#include "core/storage/PersistentModels.h"
#include "core/storage/SQLiteLoadResult.h"
#include "core/support/FileSystem.h"

namespace tavrilune {

// What the coordinator hands the state store once, at start-up. Every managed path in it
// is in absolute form.
struct PersistenceSnapshot {
    AppSettings settings = AppSettings::defaults();
    // SQLite: the first history page; JSON: every stored record, newest first.
    std::vector<ClipboardRecord> records;
    std::vector<TodoItem> todos;
    std::vector<QRCodeRecord> qrCodes;
    // Totals of the whole stored history, not only of `records`.
    HistoryUsage usage;
    PersistenceLoadState loadState = PersistenceLoadState::missing();
    // A line about the storage for the user, published as the store's persistence message.
    std::optional<std::string> backendMessage;
    // Why the load ended as it did, as "key=value" fields for the diagnostic log ("reason=
    // newerSchema error=…"); none when the database simply opened.
    std::optional<std::string> loadReason;
    // Where the start-up set a damaged database aside. The message names it, and stays
    // the user's to read for the whole run.
    std::optional<std::filesystem::path> keptDamagedFile;
};

// The query of every SQLite snapshot: the newest 200 records of the whole history.
HistoryQuery firstPageQuery();

// The snapshot of a SQLite load: settings, the page's records in its order, todos, QR
// codes and the store's totals. The page's paging fields and the change count are dropped.
PersistenceSnapshot sqliteSnapshot(const SQLiteLoadResult& result, PersistenceLoadState state,
                                   std::optional<std::string> message, const ManagedPaths::ManagedFolders& folders);

// Every stored record of a JSON document, in document order, with its image path in
// absolute form. A kind name this version does not know reads as text. A set `token`
// stops the conversion between two records with CancellationError.
std::vector<ClipboardRecord> domainRecords(const PersistentDatabase& document,
                                           const ManagedPaths::ManagedFolders& folders,
                                           const PersistenceCancellationToken* token = nullptr);

// The snapshot of a JSON document: every record newest first (a stable sort, so records
// captured at the same instant keep their document order), todos and QR codes in
// document order, totals computed from the records and their image files. Never fails.
PersistenceSnapshot jsonSnapshot(const PersistentDatabase& document, PersistenceLoadState state,
                                 std::optional<std::string> message, const ManagedPaths::ManagedFolders& folders,
                                 FileSystem& fileSystem);

// Bytes of the distinct image files the records point to, each with its ".pasteboard"
// companion; paths that differ only by "." or ".." count once, a missing file counts 0.
std::int64_t imageDiskUsage(const std::vector<ClipboardRecord>& records, FileSystem& fileSystem);

// Totals of records held in memory: their number, the UTF-8 bytes of their texts (not
// previews or links), their image disk usage and the number of image records.
HistoryUsage historyUsage(const std::vector<ClipboardRecord>& records, FileSystem& fileSystem);

} // namespace tavrilune
