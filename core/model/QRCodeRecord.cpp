#include "core/model/QRCodeRecord.h"

#include <string_view>

namespace tavrilune {

namespace {

Date readDate(const JsonValue& value, std::string_view what) {
    const std::string text = Json::readString(value, what);
    if (auto date = Iso8601::parse(text)) {
        return *date;
    }
    throw JsonDecodingError(std::string(what) + ": not an ISO 8601 date: \"" + text + "\"");
}

} // namespace

OrderedJsonValue toJson(const QRCodeRecord& record) {
    OrderedJsonValue object = OrderedJsonValue::object();
    object["id"] = record.id.uuidString();
    object["content"] = record.content;
    object["imagePath"] = record.imagePath;
    if (record.sourceRecordID) {
        object["sourceRecordID"] = record.sourceRecordID->uuidString();
    }
    object["createdAt"] = Iso8601::format(record.createdAt);
    return object;
}

template <>
QRCodeRecord fromJson<QRCodeRecord>(const JsonValue& value) {
    QRCodeRecord record;
    record.id = Json::readUuid(Json::requiredMember(value, "id"), "QRCodeRecord.id");
    record.content = Json::readString(Json::requiredMember(value, "content"), "QRCodeRecord.content");
    record.imagePath = Json::readString(Json::requiredMember(value, "imagePath"), "QRCodeRecord.imagePath");
    if (const JsonValue* source = Json::member(value, "sourceRecordID")) {
        record.sourceRecordID = Json::readUuid(*source, "QRCodeRecord.sourceRecordID");
    }
    record.createdAt = readDate(Json::requiredMember(value, "createdAt"), "QRCodeRecord.createdAt");
    return record;
}

} // namespace tavrilune
