#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/ClipboardRecord.h"
#include "core/model/QRCodeRecord.h"
#include "core/model/TodoItem.h"
#include "core/storage/PersistentDatabaseError.h"
#include "core/storage/PersistentSettings.h"
#include "core/support/Date.h"
#include "core/support/Json.h"
#include "core/support/Uuid.h"

// The stored forms of records, todos and QR codes outside the SQLite tables, and the
// JSON database document that bundles them with the settings.
//
// The record forms are strict: every non-optional key is required, a wrong type is an
// error for optional keys too, and one bad element makes the whole document unreadable.
// Enumerations are kept as their raw strings, so a value this version does not know
// still reads and is written back as it was; only the conversion to the domain type
// decides what it becomes. Dates go to the file in whole seconds.
namespace tavrilune {

struct PersistentClipboardRecord {
    Uuid id;
    std::string kindRawValue;
    std::string preview;
    std::optional<std::string> text;
    std::optional<std::string> urlString;
    std::optional<std::string> imagePath;
    std::optional<std::string> sourceApplicationName;
    std::optional<std::string> sourceApplicationBundleIdentifier;
    std::string contentHash;
    Date createdAt;
    std::optional<Date> lastUsedAt;
    std::optional<Date> favoritedAt;

    PersistentClipboardRecord() = default;
    explicit PersistentClipboardRecord(const ClipboardRecord& record);

    // An unknown kind, in any letter case, becomes text.
    ClipboardRecord domainRecord() const;

    friend bool operator==(const PersistentClipboardRecord&, const PersistentClipboardRecord&) = default;
};

struct PersistentTodoItem {
    Uuid id;
    std::string title;
    std::string detail;
    bool isCompleted = false;
    std::string categoryPath;
    std::optional<std::string> externalLinkString;
    std::string priorityRawValue;
    std::optional<Date> dueDate;
    std::optional<Uuid> sourceRecordID;
    Date createdAt;

    PersistentTodoItem() = default;
    explicit PersistentTodoItem(const TodoItem& todo);

    // "low" and "high" are themselves; anything else is normal.
    TodoItem domainTodo() const;

    friend bool operator==(const PersistentTodoItem&, const PersistentTodoItem&) = default;
};

struct PersistentQRCodeRecord {
    Uuid id;
    std::string content;
    std::string imagePath;
    std::optional<Uuid> sourceRecordID;
    Date createdAt;

    PersistentQRCodeRecord() = default;
    explicit PersistentQRCodeRecord(const QRCodeRecord& record);

    QRCodeRecord domainRecord() const;

    friend bool operator==(const PersistentQRCodeRecord&, const PersistentQRCodeRecord&) = default;
};

// The JSON database document. A default-made document is the empty database: the
// current version, no records, todos or QR codes, and the default settings.
struct PersistentDatabase {
    // The newest document version this program reads; newer ones are refused.
    static constexpr std::int64_t currentSchemaVersion = 2;

    std::int64_t schemaVersion = currentSchemaVersion;
    std::vector<PersistentClipboardRecord> records;
    std::vector<PersistentTodoItem> todos;
    std::vector<PersistentQRCodeRecord> qrCodes;
    PersistentSettings settings;

    // The canonical JSON text of the whole file. Throws JsonEncodingError only for
    // values JSON cannot hold (a NaN in the settings, a text that is not UTF-8).
    std::string encode() const;
    // Reads a whole file. A version above currentSchemaVersion throws
    // PersistentDatabaseError before anything else is read; every other defect throws
    // JsonDecodingError naming where it is.
    static PersistentDatabase decode(std::string_view bytes);

    friend bool operator==(const PersistentDatabase&, const PersistentDatabase&) = default;
};

// Absent optional fields are left out; dates in whole seconds; UUIDs upper case.
JsonValue toJson(const PersistentClipboardRecord& record);
JsonValue toJson(const PersistentTodoItem& todo);
JsonValue toJson(const PersistentQRCodeRecord& record);
// Writes the version as held, also when it is older than the current one.
JsonValue toJson(const PersistentDatabase& database);

template <>
PersistentClipboardRecord fromJson<PersistentClipboardRecord>(const JsonValue& value);
template <>
PersistentTodoItem fromJson<PersistentTodoItem>(const JsonValue& value);
template <>
PersistentQRCodeRecord fromJson<PersistentQRCodeRecord>(const JsonValue& value);
// A missing "schemaVersion" reads as 1, missing lists as empty and missing settings as
// the defaults.
template <>
PersistentDatabase fromJson<PersistentDatabase>(const JsonValue& value);

} // namespace tavrilune
