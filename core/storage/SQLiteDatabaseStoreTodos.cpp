// Todos and QR codes in the SQLite store: saving replaces by id, deleting removes the row.
// No clipboard record changes, so the budget's cached view of them stays valid.

#include "core/storage/SQLiteDatabaseStore.h"
#include "core/storage/SQLiteRecordRows.h"

namespace tavrilune {

namespace {

std::optional<std::string> uuidText(const std::optional<Uuid>& id) {
    if (!id) {
        return std::nullopt;
    }
    return id->uuidString();
}

} // namespace

void SQLiteDatabaseStore::saveTodo(const TodoItem& todo) {
    performWriteKeepingHistoryCache([&] {
        execute("INSERT INTO todos(id,title,detail,is_completed,category_path,external_link,priority,due_date,"
                "source_record_id,created_at) VALUES(?,?,?,?,?,?,?,?,?,?) ON CONFLICT(id) DO UPDATE SET "
                "title=excluded.title,detail=excluded.detail,is_completed=excluded.is_completed,"
                "category_path=excluded.category_path,external_link=excluded.external_link,"
                "priority=excluded.priority,due_date=excluded.due_date,source_record_id=excluded.source_record_id,"
                "created_at=excluded.created_at",
                {
                    SQLiteBinding::text(todo.id.uuidString()),
                    SQLiteBinding::text(todo.title),
                    SQLiteBinding::text(todo.detail),
                    SQLiteBinding::int64(todo.isCompleted ? 1 : 0),
                    SQLiteBinding::text(todo.categoryPath),
                    SQLiteBinding::optionalText(todo.externalLinkString),
                    SQLiteBinding::text(std::string(rawValue(todo.priority))),
                    SQLiteBinding::optionalDouble(SQLiteRecordRows::secondsOf(todo.dueDate)),
                    SQLiteBinding::optionalText(uuidText(todo.sourceRecordID)),
                    SQLiteBinding::doubleValue(todo.createdAt.secondsSince1970),
                });
        recordChange();
        return std::vector<std::string>();
    });
}

void SQLiteDatabaseStore::deleteTodo(const Uuid& id) {
    performWriteKeepingHistoryCache([&] {
        execute("DELETE FROM todos WHERE id = ?", {SQLiteBinding::text(id.uuidString())});
        recordChange();
        return std::vector<std::string>();
    });
}

void SQLiteDatabaseStore::saveQRCode(const QRCodeRecord& code) {
    performWriteKeepingHistoryCache([&] {
        execute("INSERT INTO qr_codes(id,content,image_path,source_record_id,created_at) VALUES(?,?,?,?,?) ON "
                "CONFLICT(id) DO UPDATE SET content=excluded.content,image_path=excluded.image_path,"
                "source_record_id=excluded.source_record_id,created_at=excluded.created_at",
                {
                    SQLiteBinding::text(code.id.uuidString()),
                    SQLiteBinding::text(code.content),
                    SQLiteBinding::text(normalizeStoredPath(code.imagePath, qrCodeDirectory_)),
                    SQLiteBinding::optionalText(uuidText(code.sourceRecordID)),
                    SQLiteBinding::doubleValue(code.createdAt.secondsSince1970),
                });
        recordChange();
        return std::vector<std::string>();
    });
}

void SQLiteDatabaseStore::deleteQRCode(const Uuid& id) {
    performWriteKeepingHistoryCache([&] {
        execute("DELETE FROM qr_codes WHERE id = ?", {SQLiteBinding::text(id.uuidString())});
        recordChange();
        return std::vector<std::string>();
    });
}

} // namespace tavrilune
