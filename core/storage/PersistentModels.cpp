#include "core/storage/PersistentModels.h"

#include <fmt/format.h>

namespace tavrilune {

namespace {

// Reads the members of one object, naming each failure by its key path so that a
// damaged file says where it is damaged.
class ObjectReader {
public:
    ObjectReader(const JsonValue& object, std::string path) : object_(object), path_(std::move(path)) {
        if (!object_.is_object()) {
            throw JsonDecodingError(fmt::format("{}: expected an object", path_));
        }
    }

    // Missing or null: no value.
    const JsonValue* find(std::string_view key) const { return Json::member(object_, key); }

    const JsonValue& require(std::string_view key) const {
        const JsonValue* found = find(key);
        if (found == nullptr) {
            throw JsonDecodingError(fmt::format("{}: missing required member", where(key)));
        }
        return *found;
    }

    std::string string(std::string_view key) const { return Json::readString(require(key), where(key)); }
    bool boolean(std::string_view key) const { return Json::readBool(require(key), where(key)); }
    Uuid uuid(std::string_view key) const { return readUuid(require(key), key); }
    Date date(std::string_view key) const { return readDate(require(key), key); }

    std::optional<std::string> optionalString(std::string_view key) const {
        const JsonValue* found = find(key);
        if (found == nullptr) {
            return std::nullopt;
        }
        return Json::readString(*found, where(key));
    }
    std::optional<Uuid> optionalUuid(std::string_view key) const {
        const JsonValue* found = find(key);
        if (found == nullptr) {
            return std::nullopt;
        }
        return readUuid(*found, key);
    }
    std::optional<Date> optionalDate(std::string_view key) const {
        const JsonValue* found = find(key);
        if (found == nullptr) {
            return std::nullopt;
        }
        return readDate(*found, key);
    }

    std::string where(std::string_view key) const { return fmt::format("{}.{}", path_, key); }

private:
    Uuid readUuid(const JsonValue& value, std::string_view key) const {
        const std::string text = Json::readString(value, where(key));
        if (const std::optional<Uuid> uuid = Uuid::fromString(text)) {
            return *uuid;
        }
        throw JsonDecodingError(fmt::format("{}: not a UUID", where(key)));
    }
    Date readDate(const JsonValue& value, std::string_view key) const {
        const std::string text = Json::readString(value, where(key));
        if (const std::optional<Date> date = Iso8601::parse(text)) {
            return *date;
        }
        throw JsonDecodingError(fmt::format("{}: not an ISO 8601 date", where(key)));
    }

    const JsonValue& object_;
    std::string path_;
};

template <typename T>
void putOptional(JsonValue& object, std::string_view key, const std::optional<T>& value) {
    if (value) {
        object[std::string(key)] = *value;
    }
}

void putOptionalDate(JsonValue& object, std::string_view key, const std::optional<Date>& date) {
    if (date) {
        object[std::string(key)] = Iso8601::format(*date);
    }
}

void putOptionalUuid(JsonValue& object, std::string_view key, const std::optional<Uuid>& uuid) {
    if (uuid) {
        object[std::string(key)] = uuid->uuidString();
    }
}

PersistentClipboardRecord readRecord(const JsonValue& value, std::string path) {
    const ObjectReader reader(value, std::move(path));
    PersistentClipboardRecord record;
    record.id = reader.uuid("id");
    record.kindRawValue = reader.string("kindRawValue");
    record.preview = reader.string("preview");
    record.text = reader.optionalString("text");
    record.urlString = reader.optionalString("urlString");
    record.imagePath = reader.optionalString("imagePath");
    record.sourceApplicationName = reader.optionalString("sourceApplicationName");
    record.sourceApplicationBundleIdentifier = reader.optionalString("sourceApplicationBundleIdentifier");
    record.contentHash = reader.string("contentHash");
    record.createdAt = reader.date("createdAt");
    record.lastUsedAt = reader.optionalDate("lastUsedAt");
    record.favoritedAt = reader.optionalDate("favoritedAt");
    return record;
}

PersistentTodoItem readTodo(const JsonValue& value, std::string path) {
    const ObjectReader reader(value, std::move(path));
    PersistentTodoItem todo;
    todo.id = reader.uuid("id");
    todo.title = reader.string("title");
    todo.detail = reader.string("detail");
    todo.isCompleted = reader.boolean("isCompleted");
    todo.categoryPath = reader.string("categoryPath");
    todo.externalLinkString = reader.optionalString("externalLinkString");
    todo.priorityRawValue = reader.string("priorityRawValue");
    todo.dueDate = reader.optionalDate("dueDate");
    todo.sourceRecordID = reader.optionalUuid("sourceRecordID");
    todo.createdAt = reader.date("createdAt");
    return todo;
}

PersistentQRCodeRecord readQRCode(const JsonValue& value, std::string path) {
    const ObjectReader reader(value, std::move(path));
    PersistentQRCodeRecord record;
    record.id = reader.uuid("id");
    record.content = reader.string("content");
    record.imagePath = reader.string("imagePath");
    record.sourceRecordID = reader.optionalUuid("sourceRecordID");
    record.createdAt = reader.date("createdAt");
    return record;
}

template <typename T, typename Read>
std::vector<T> readList(const ObjectReader& document, std::string_view key, Read read) {
    std::vector<T> list;
    const JsonValue* found = document.find(key);
    if (found == nullptr) {
        return list;
    }
    if (!found->is_array()) {
        throw JsonDecodingError(fmt::format("{}: expected an array", key));
    }
    list.reserve(found->size());
    for (std::size_t index = 0; index < found->size(); ++index) {
        list.push_back(read((*found)[index], fmt::format("{}[{}]", key, index)));
    }
    return list;
}

template <typename T>
JsonValue writeList(const std::vector<T>& list) {
    JsonValue array = JsonValue::array();
    for (const T& element : list) {
        array.push_back(toJson(element));
    }
    return array;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Conversions

PersistentClipboardRecord::PersistentClipboardRecord(const ClipboardRecord& record)
    : id(record.id),
      kindRawValue(rawValue(record.kind)),
      preview(record.preview),
      text(record.text),
      urlString(record.urlString),
      imagePath(record.imagePath),
      sourceApplicationName(record.sourceApplicationName),
      sourceApplicationBundleIdentifier(record.sourceApplicationBundleIdentifier),
      contentHash(record.contentHash),
      createdAt(record.createdAt),
      lastUsedAt(record.lastUsedAt),
      favoritedAt(record.favoritedAt) {}

ClipboardRecord PersistentClipboardRecord::domainRecord() const {
    ClipboardRecord record;
    record.id = id;
    record.kind = fromRawValue<ClipboardKind>(kindRawValue).value_or(ClipboardKind::text);
    record.preview = preview;
    record.text = text;
    record.urlString = urlString;
    record.imagePath = imagePath;
    record.sourceApplicationName = sourceApplicationName;
    record.sourceApplicationBundleIdentifier = sourceApplicationBundleIdentifier;
    record.contentHash = contentHash;
    record.createdAt = createdAt;
    record.lastUsedAt = lastUsedAt;
    record.favoritedAt = favoritedAt;
    return record;
}

PersistentTodoItem::PersistentTodoItem(const TodoItem& todo)
    : id(todo.id),
      title(todo.title),
      detail(todo.detail),
      isCompleted(todo.isCompleted),
      categoryPath(todo.categoryPath),
      externalLinkString(todo.externalLinkString),
      priorityRawValue(rawValue(todo.priority)),
      dueDate(todo.dueDate),
      sourceRecordID(todo.sourceRecordID),
      createdAt(todo.createdAt) {}

TodoItem PersistentTodoItem::domainTodo() const {
    TodoItem todo;
    todo.id = id;
    todo.title = title;
    todo.detail = detail;
    todo.isCompleted = isCompleted;
    todo.categoryPath = categoryPath;
    todo.externalLinkString = externalLinkString;
    todo.priority = fromRawValue<TodoPriority>(priorityRawValue).value_or(TodoPriority::normal);
    todo.dueDate = dueDate;
    todo.sourceRecordID = sourceRecordID;
    todo.createdAt = createdAt;
    return todo;
}

PersistentQRCodeRecord::PersistentQRCodeRecord(const QRCodeRecord& record)
    : id(record.id),
      content(record.content),
      imagePath(record.imagePath),
      sourceRecordID(record.sourceRecordID),
      createdAt(record.createdAt) {}

QRCodeRecord PersistentQRCodeRecord::domainRecord() const {
    return QRCodeRecord{id, content, imagePath, sourceRecordID, createdAt};
}

// ---------------------------------------------------------------------------------------
// JSON

JsonValue toJson(const PersistentClipboardRecord& record) {
    JsonValue object = JsonValue::object();
    object["id"] = record.id.uuidString();
    object["kindRawValue"] = record.kindRawValue;
    object["preview"] = record.preview;
    putOptional(object, "text", record.text);
    putOptional(object, "urlString", record.urlString);
    putOptional(object, "imagePath", record.imagePath);
    putOptional(object, "sourceApplicationName", record.sourceApplicationName);
    putOptional(object, "sourceApplicationBundleIdentifier", record.sourceApplicationBundleIdentifier);
    object["contentHash"] = record.contentHash;
    object["createdAt"] = Iso8601::format(record.createdAt);
    putOptionalDate(object, "lastUsedAt", record.lastUsedAt);
    putOptionalDate(object, "favoritedAt", record.favoritedAt);
    return object;
}

JsonValue toJson(const PersistentTodoItem& todo) {
    JsonValue object = JsonValue::object();
    object["id"] = todo.id.uuidString();
    object["title"] = todo.title;
    object["detail"] = todo.detail;
    object["isCompleted"] = todo.isCompleted;
    object["categoryPath"] = todo.categoryPath;
    putOptional(object, "externalLinkString", todo.externalLinkString);
    object["priorityRawValue"] = todo.priorityRawValue;
    putOptionalDate(object, "dueDate", todo.dueDate);
    putOptionalUuid(object, "sourceRecordID", todo.sourceRecordID);
    object["createdAt"] = Iso8601::format(todo.createdAt);
    return object;
}

JsonValue toJson(const PersistentQRCodeRecord& record) {
    JsonValue object = JsonValue::object();
    object["id"] = record.id.uuidString();
    object["content"] = record.content;
    object["imagePath"] = record.imagePath;
    putOptionalUuid(object, "sourceRecordID", record.sourceRecordID);
    object["createdAt"] = Iso8601::format(record.createdAt);
    return object;
}

JsonValue toJson(const PersistentDatabase& database) {
    JsonValue object = JsonValue::object();
    object["schemaVersion"] = database.schemaVersion;
    object["records"] = writeList(database.records);
    object["todos"] = writeList(database.todos);
    object["qrCodes"] = writeList(database.qrCodes);
    object["settings"] = toJson(database.settings);
    return object;
}

template <>
PersistentClipboardRecord fromJson<PersistentClipboardRecord>(const JsonValue& value) {
    return readRecord(value, "PersistentClipboardRecord");
}

template <>
PersistentTodoItem fromJson<PersistentTodoItem>(const JsonValue& value) {
    return readTodo(value, "PersistentTodoItem");
}

template <>
PersistentQRCodeRecord fromJson<PersistentQRCodeRecord>(const JsonValue& value) {
    return readQRCode(value, "PersistentQRCodeRecord");
}

template <>
PersistentDatabase fromJson<PersistentDatabase>(const JsonValue& value) {
    const ObjectReader document(value, "database");
    PersistentDatabase database;
    // The version decides whether the rest can be read at all, so it comes first and
    // a newer document is reported as newer even when its body would not decode.
    database.schemaVersion = 1;
    if (const JsonValue* version = document.find("schemaVersion")) {
        database.schemaVersion = Json::readInt64(*version, "schemaVersion");
    }
    if (database.schemaVersion > PersistentDatabase::currentSchemaVersion) {
        throw PersistentDatabaseError::unsupportedSchemaVersion(database.schemaVersion);
    }
    database.records = readList<PersistentClipboardRecord>(document, "records", readRecord);
    database.todos = readList<PersistentTodoItem>(document, "todos", readTodo);
    database.qrCodes = readList<PersistentQRCodeRecord>(document, "qrCodes", readQRCode);
    if (const JsonValue* settings = document.find("settings")) {
        try {
            database.settings = fromJson<PersistentSettings>(*settings);
        } catch (const JsonDecodingError& error) {
            throw JsonDecodingError(fmt::format("settings: {}", error.what()));
        }
    }
    return database;
}

std::string PersistentDatabase::encode() const { return Json::write(toJson(*this)); }

PersistentDatabase PersistentDatabase::decode(std::string_view bytes) {
    return fromJson<PersistentDatabase>(Json::parse(bytes));
}

} // namespace tavrilune
