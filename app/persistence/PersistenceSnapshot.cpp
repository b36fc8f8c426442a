#include "app/persistence/PersistenceSnapshot.h"

#include <algorithm>
#include <map>
#include <utility>

#include "core/storage/ClipboardImageStorage.h"
#include "core/support/CancellationError.h"
#include "core/support/SaturatingMath.h"

namespace tavrilune {

namespace {

AppSettings withAbsoluteBackground(AppSettings settings, const ManagedPaths::ManagedFolders& folders) {
    std::optional<std::string>& background = settings.collageStyle.backgroundImagePath;
    if (background) {
        background = ManagedPaths::resolveManagedPath(*background, folders.images);
    }
    return settings;
}

} // namespace

HistoryQuery firstPageQuery() {
    HistoryQuery query;
    query.limit = 200;
    return query;
}

PersistenceSnapshot sqliteSnapshot(const SQLiteLoadResult& result, PersistenceLoadState state,
                                   std::optional<std::string> message, const ManagedPaths::ManagedFolders& folders) {
    PersistenceSnapshot snapshot;
    snapshot.settings = withAbsoluteBackground(result.settings, folders);
    snapshot.records = result.historyPage.records;
    for (ClipboardRecord& record : snapshot.records) {
        if (record.imagePath) {
            record.imagePath = ManagedPaths::resolveManagedPath(*record.imagePath, folders.images);
        }
    }
    snapshot.todos = result.todos;
    snapshot.qrCodes = result.qrCodes;
    for (QRCodeRecord& code : snapshot.qrCodes) {
        code.imagePath = ManagedPaths::resolveManagedPath(code.imagePath, folders.qrCodes);
    }
    snapshot.usage = result.usage;
    snapshot.loadState = std::move(state);
    snapshot.backendMessage = std::move(message);
    return snapshot;
}

std::vector<ClipboardRecord> domainRecords(const PersistentDatabase& document,
                                           const ManagedPaths::ManagedFolders& folders,
                                           const PersistenceCancellationToken* token) {
    std::vector<ClipboardRecord> records;
    records.reserve(document.records.size());
    for (const PersistentClipboardRecord& stored : document.records) {
        if (token && token->isSet()) {
            throw CancellationError();
        }
        ClipboardRecord record = stored.domainRecord();
        if (record.imagePath) {
            record.imagePath = ManagedPaths::resolveManagedPath(*record.imagePath, folders.images);
        }
        records.push_back(std::move(record));
    }
    return records;
}

PersistenceSnapshot jsonSnapshot(const PersistentDatabase& document, PersistenceLoadState state,
                                 std::optional<std::string> message, const ManagedPaths::ManagedFolders& folders,
                                 FileSystem& fileSystem) {
    PersistenceSnapshot snapshot;
    snapshot.records = domainRecords(document, folders);
    std::stable_sort(snapshot.records.begin(), snapshot.records.end(),
                     [](const ClipboardRecord& a, const ClipboardRecord& b) { return a.createdAt > b.createdAt; });
    snapshot.qrCodes.reserve(document.qrCodes.size());
    for (const PersistentQRCodeRecord& stored : document.qrCodes) {
        QRCodeRecord code = stored.domainRecord();
        code.imagePath = ManagedPaths::resolveManagedPath(code.imagePath, folders.qrCodes);
        snapshot.qrCodes.push_back(std::move(code));
    }
    snapshot.usage = historyUsage(snapshot.records, fileSystem);
    snapshot.settings = withAbsoluteBackground(document.settings.domainSettings(), folders);
    snapshot.todos.reserve(document.todos.size());
    for (const PersistentTodoItem& stored : document.todos) {
        snapshot.todos.push_back(stored.domainTodo());
    }
    snapshot.loadState = std::move(state);
    snapshot.backendMessage = std::move(message);
    return snapshot;
}

std::int64_t imageDiskUsage(const std::vector<ClipboardRecord>& records, FileSystem& fileSystem) {
    std::map<std::string, std::int64_t> sizes;
    for (const ClipboardRecord& record : records) {
        if (!record.imagePath) {
            continue;
        }
        const std::int64_t size = ClipboardImageStorage::size(fileSystem, *record.imagePath);
        std::int64_t& known = sizes[ManagedPaths::standardizedPath(*record.imagePath)];
        known = std::max(known, size);
    }
    std::int64_t total = 0;
    for (const auto& [path, size] : sizes) {
        total = SaturatingMath::add(total, size);
    }
    return total;
}

HistoryUsage historyUsage(const std::vector<ClipboardRecord>& records, FileSystem& fileSystem) {
    HistoryUsage usage;
    usage.recordCount = static_cast<std::int64_t>(records.size());
    for (const ClipboardRecord& record : records) {
        if (record.text) {
            usage.textBytes = SaturatingMath::add(usage.textBytes, static_cast<std::int64_t>(record.text->size()));
        }
        if (record.kind == ClipboardKind::image) {
            ++usage.imageRecordCount;
        }
    }
    usage.imageBytes = imageDiskUsage(records, fileSystem);
    return usage;
}

} // namespace tavrilune
