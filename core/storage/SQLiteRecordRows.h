#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/model/ClipboardRecord.h"
#include "core/model/QRCodeRecord.h"
#include "core/model/TodoItem.h"
#include "core/storage/SQLiteStatement.h"

namespace tavrilune {

// A stored record with its search key, as every record read of the store returns it.
struct RecordRow {
    ClipboardRecord record;
    std::string searchText;

    friend bool operator==(const RecordRow&, const RecordRow&) = default;
};

namespace SQLiteRecordRows {

// The columns every record read selects, in the order recordRow() reads them.
inline constexpr std::string_view recordColumns =
    "id, kind, preview, text, url_string, image_path, source_name, source_bundle, content_hash, created_at, "
    "last_used_at, text_bytes, image_bytes, search_text, favorited_at";

// recordColumns with an empty search key in its place: pages do not show the key, and a
// page of long texts would otherwise copy each of them twice.
inline constexpr std::string_view pageColumns =
    "id, kind, preview, text, url_string, image_path, source_name, source_bundle, content_hash, created_at, "
    "last_used_at, text_bytes, image_bytes, '', favorited_at";

// A row of recordColumns or pageColumns. An id that is not a UUID is invalidRow("record"); a kind this
// version does not know reads as text, so that one odd row does not make every page
// that contains it unreadable.
RecordRow recordRow(const SQLiteRow& row);

// A row of "id,title,detail,is_completed,category_path,external_link,priority,due_date,
// source_record_id,created_at". An id that is not a UUID or an unknown priority is
// invalidRow("todo"); a source id that is not a UUID reads as none.
TodoItem todoItem(const SQLiteRow& row);

// A row of "id,content,image_path,source_record_id,created_at". An id that is not a
// UUID is invalidRow("qr"); a source id that is not a UUID reads as none.
QRCodeRecord qrCodeRecord(const SQLiteRow& row);

// A date as its column holds it: seconds since 1970, or NULL for none.
inline std::optional<double> secondsOf(const std::optional<Date>& date) {
    if (!date) {
        return std::nullopt;
    }
    return date->secondsSince1970;
}

} // namespace SQLiteRecordRows

} // namespace tavrilune
