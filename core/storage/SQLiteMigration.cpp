// Migration of the JSON database into a new SQLite store, verified by row counts, the
// integrity check and a digest of every migrated field.

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "core/storage/PersistentModels.h"
#include "core/storage/SQLiteDatabaseStore.h"
#include "core/support/Sha256.h"

namespace tavrilune {

namespace {

constexpr std::string_view kMigrationSource = "database.json";
constexpr std::string_view kMetadataUpsert =
    "INSERT INTO metadata(key,value) VALUES(?,?) ON CONFLICT(key) DO UPDATE SET value=excluded.value";

struct TableCounts {
    std::int64_t records = 0;
    std::int64_t todos = 0;
    std::int64_t qrCodes = 0;
};

std::int64_t countRows(SQLiteDatabaseStore& store, std::string_view sql) {
    const std::vector<SQLiteRow> rows = store.queryRows(sql);
    if (rows.empty()) {
        throw SQLiteDatabaseError::invalidRow("empty result");
    }
    return rows.front().int64(0);
}

TableCounts countTables(SQLiteDatabaseStore& store) {
    TableCounts counts;
    counts.records = countRows(store, "SELECT COUNT(*) FROM clipboard_records");
    counts.todos = countRows(store, "SELECT COUNT(*) FROM todos");
    counts.qrCodes = countRows(store, "SELECT COUNT(*) FROM qr_codes");
    return counts;
}

std::optional<std::string> uuidText(const std::optional<Uuid>& id) {
    if (!id) {
        return std::nullopt;
    }
    return id->uuidString();
}

std::optional<double> seconds(const std::optional<Date>& date) {
    if (!date) {
        return std::nullopt;
    }
    return date->secondsSince1970;
}

// Sorted by the upper-case text of the ids, so that the order in which either side
// lists its rows plays no part. Stable, so that repeated ids keep their order.
template <typename T>
std::vector<T> sortedByID(std::vector<T> list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const T& a, const T& b) { return a.id.uuidString() < b.id.uuidString(); });
    return list;
}

template <typename T>
JsonValue jsonArray(const std::vector<T>& list) {
    JsonValue array = JsonValue::array();
    for (const T& element : list) {
        array.push_back(toJson(element));
    }
    return array;
}

// Both sides' settings go through the same conversion to the domain value and back,
// so that only what the settings mean is compared, not how a file happened to hold it.
std::string migrationDigest(const std::vector<PersistentClipboardRecord>& records,
                            const std::vector<PersistentTodoItem>& todos,
                            const std::vector<PersistentQRCodeRecord>& qrCodes, const PersistentSettings& settings) {
    JsonValue canonical = JsonValue::object();
    canonical["records"] = jsonArray(sortedByID(records));
    canonical["todos"] = jsonArray(sortedByID(todos));
    canonical["qrCodes"] = jsonArray(sortedByID(qrCodes));
    canonical["settings"] = toJson(PersistentSettings(settings.domainSettings()));
    return Sha256::hex(Json::write(canonical));
}

void insertTodo(SQLiteDatabaseStore& store, const TodoItem& todo) {
    store.execute("INSERT INTO todos(id,title,detail,is_completed,category_path,external_link,priority,due_date,"
                  "source_record_id,created_at) VALUES(?,?,?,?,?,?,?,?,?,?)",
                  {
                      SQLiteBinding::text(todo.id.uuidString()),
                      SQLiteBinding::text(todo.title),
                      SQLiteBinding::text(todo.detail),
                      SQLiteBinding::int64(todo.isCompleted ? 1 : 0),
                      SQLiteBinding::text(todo.categoryPath),
                      SQLiteBinding::optionalText(todo.externalLinkString),
                      SQLiteBinding::text(std::string(rawValue(todo.priority))),
                      SQLiteBinding::optionalDouble(seconds(todo.dueDate)),
                      SQLiteBinding::optionalText(uuidText(todo.sourceRecordID)),
                      SQLiteBinding::doubleValue(todo.createdAt.secondsSince1970),
                  });
}

void insertPersistentTodo(SQLiteDatabaseStore& store, const PersistentTodoItem& stored) {
    // The domain conversion would quietly turn an unknown priority into normal; a
    // migration must not change what it copies.
    if (!fromRawValue<TodoPriority>(stored.priorityRawValue)) {
        throw SQLiteDatabaseError::migrationVerificationFailed(
            fmt::format("待办 {} 的优先级无效", stored.id.uuidString()));
    }
    insertTodo(store, stored.domainTodo());
}

// What the tables hold, read back through the store's own row mappings.
std::string migrationDigestFromSQLite(SQLiteDatabaseStore& store) {
    std::vector<PersistentClipboardRecord> records;
    for (const RecordRow& row :
         store.fetchRecordRows(fmt::format("SELECT {} FROM clipboard_records", SQLiteRecordRows::recordColumns), {})) {
        records.emplace_back(row.record);
    }
    std::vector<PersistentTodoItem> todos;
    for (const TodoItem& todo : store.fetchTodos()) {
        todos.emplace_back(todo);
    }
    std::vector<PersistentQRCodeRecord> qrCodes;
    for (const QRCodeRecord& code : store.fetchQRCodes()) {
        qrCodes.emplace_back(code);
    }
    return migrationDigest(records, todos, qrCodes, PersistentSettings(store.loadSettings()));
}

} // namespace

SQLiteMigrationReport SQLiteDatabaseStore::performMigration(const PersistentDatabase& source) {
    requireConnection();

    PersistentDatabase migrated = source;
    for (PersistentClipboardRecord& record : migrated.records) {
        if (record.imagePath) {
            record.imagePath = normalizeStoredPath(*record.imagePath, imageDirectory_);
        }
    }
    for (PersistentQRCodeRecord& code : migrated.qrCodes) {
        code.imagePath = normalizeStoredPath(code.imagePath, qrCodeDirectory_);
    }
    std::optional<std::string>& background = migrated.settings.collageStyle.backgroundImagePath;
    if (background) {
        background = normalizeStoredPath(*background, imageDirectory_);
    }

    const std::string payload = migrated.settings.encode();
    const std::string sourceDigest =
        migrationDigest(migrated.records, migrated.todos, migrated.qrCodes, migrated.settings);

    // The kept history would outlive the rows it describes.
    historyCache_.reset();
    transaction([&] {
        for (const std::string_view table : {"clipboard_records", "todos", "qr_codes", "settings"}) {
            execute(fmt::format("DELETE FROM {}", table));
        }
        for (const PersistentClipboardRecord& stored : migrated.records) {
            // An unknown kind would otherwise come across as text.
            if (!fromRawValue<ClipboardKind>(stored.kindRawValue)) {
                throw SQLiteDatabaseError::migrationVerificationFailed(
                    fmt::format("记录 {} 的类型无效", stored.id.uuidString()));
            }
            insertOrReplaceRecord(stored.domainRecord());
        }
        for (const PersistentTodoItem& todo : migrated.todos) {
            insertPersistentTodo(*this, todo);
        }
        for (const PersistentQRCodeRecord& code : migrated.qrCodes) {
            execute("INSERT INTO qr_codes(id,content,image_path,source_record_id,created_at) VALUES(?,?,?,?,?)",
                    {
                        SQLiteBinding::text(code.id.uuidString()),
                        SQLiteBinding::text(code.content),
                        SQLiteBinding::text(normalizeStoredPath(code.imagePath, qrCodeDirectory_)),
                        SQLiteBinding::optionalText(uuidText(code.sourceRecordID)),
                        SQLiteBinding::doubleValue(code.createdAt.secondsSince1970),
                    });
        }
        execute("INSERT INTO settings(id, payload, updated_at) VALUES(1, ?, ?)",
                {SQLiteBinding::blob(std::vector<std::uint8_t>(payload.begin(), payload.end())),
                 SQLiteBinding::doubleValue(clock_.now().secondsSince1970)});
        execute(kMetadataUpsert, {SQLiteBinding::text("change_count"), SQLiteBinding::text("0")});
        execute(kMetadataUpsert,
                {SQLiteBinding::text("migration_source"), SQLiteBinding::text(std::string(kMigrationSource))});
        execute(fmt::format("PRAGMA user_version = {}", schemaVersion));

        // A repeated record id is merged into one row by the record write, so only the
        // counts reveal it.
        const TableCounts counts = countTables(*this);
        if (counts.records != static_cast<std::int64_t>(migrated.records.size()) ||
            counts.todos != static_cast<std::int64_t>(migrated.todos.size()) ||
            counts.qrCodes != static_cast<std::int64_t>(migrated.qrCodes.size())) {
            throw SQLiteDatabaseError::migrationVerificationFailed("逐表数量不一致");
        }
    });

    try {
        secureDatabaseArtifacts();
    } catch (...) {
        // The modes were set when the store opened and SQLite keeps them.
    }
    integrityCheck();

    const std::string destinationDigest = migrationDigestFromSQLite(*this);
    if (destinationDigest != sourceDigest) {
        throw SQLiteDatabaseError::migrationVerificationFailed(
            fmt::format("迁移字段摘要不一致 source={} destination={}", sourceDigest, destinationDigest));
    }

    const TableCounts counts = countTables(*this);
    SQLiteMigrationReport report;
    report.recordCount = counts.records;
    report.todoCount = counts.todos;
    report.qrCodeCount = counts.qrCodes;
    for (const PersistentClipboardRecord& record : migrated.records) {
        report.sourceRecordIDs.insert(record.id);
    }
    report.fieldDigest = destinationDigest;
    return report;
}

} // namespace tavrilune
