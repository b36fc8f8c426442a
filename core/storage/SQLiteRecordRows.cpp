#include "core/storage/SQLiteRecordRows.h"

#include <optional>

#include "core/storage/SQLiteDatabaseError.h"

namespace tavrilune::SQLiteRecordRows {

namespace {

std::optional<Uuid> optionalUuid(const SQLiteRow& row, int column) {
    if (row.isAbsent(column)) {
        return std::nullopt;
    }
    return Uuid::fromString(row.text(column));
}

} // namespace

RecordRow recordRow(const SQLiteRow& row) {
    const std::optional<Uuid> id = Uuid::fromString(row.text(0));
    if (!id) {
        throw SQLiteDatabaseError::invalidRow("record");
    }
    ClipboardRecord record;
    record.id = *id;
    record.kind = fromRawValue<ClipboardKind>(row.text(1)).value_or(ClipboardKind::text);
    record.preview = row.text(2);
    record.text = row.optionalText(3);
    record.urlString = row.optionalText(4);
    record.imagePath = row.optionalText(5);
    record.sourceApplicationName = row.optionalText(6);
    record.sourceApplicationBundleIdentifier = row.optionalText(7);
    record.contentHash = row.text(8);
    record.createdAt = row.date(9);
    record.lastUsedAt = row.optionalDate(10);
    record.favoritedAt = row.optionalDate(14);
    return RecordRow{std::move(record), row.text(13)};
}

TodoItem todoItem(const SQLiteRow& row) {
    const std::optional<Uuid> id = Uuid::fromString(row.text(0));
    const std::optional<TodoPriority> priority = fromRawValue<TodoPriority>(row.text(6));
    if (!id || !priority) {
        throw SQLiteDatabaseError::invalidRow("todo");
    }
    TodoItem todo;
    todo.id = *id;
    todo.title = row.text(1);
    todo.detail = row.text(2);
    todo.isCompleted = row.int64(3) != 0;
    todo.categoryPath = row.text(4);
    todo.externalLinkString = row.optionalText(5);
    todo.priority = *priority;
    todo.dueDate = row.optionalDate(7);
    todo.sourceRecordID = optionalUuid(row, 8);
    todo.createdAt = row.date(9);
    return todo;
}

QRCodeRecord qrCodeRecord(const SQLiteRow& row) {
    const std::optional<Uuid> id = Uuid::fromString(row.text(0));
    if (!id) {
        throw SQLiteDatabaseError::invalidRow("qr");
    }
    QRCodeRecord code;
    code.id = *id;
    code.content = row.text(1);
    code.imagePath = row.text(2);
    code.sourceRecordID = optionalUuid(row, 3);
    code.createdAt = row.date(4);
    return code;
}

} // namespace tavrilune::SQLiteRecordRows
