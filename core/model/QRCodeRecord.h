#pragma once

#include <optional>
#include <string>

#include "core/support/Date.h"
#include "core/support/Json.h"
#include "core/support/Uuid.h"

namespace tavrilune {

// One generated QR code. Its identity is `id`; equality covers every field.
struct QRCodeRecord {
    Uuid id;
    // The text the code encodes.
    std::string content;
    // Where the generated PNG lies.
    std::string imagePath;
    // The history entry the code was made from, if any.
    std::optional<Uuid> sourceRecordID;
    Date createdAt;

    friend bool operator==(const QRCodeRecord&, const QRCodeRecord&) = default;
};

// {"id", "content", "imagePath", "sourceRecordID", "createdAt"}, written in that order:
// the id as upper-case UUID text, the date as ISO 8601 UTC in whole seconds. An absent
// source is left out; on reading, a missing or null source is absent, while a source that
// is not UUID text is refused. Unknown keys are ignored. Throws JsonDecodingError;
// nothing is partly decoded.
OrderedJsonValue toJson(const QRCodeRecord& record);
template <>
QRCodeRecord fromJson<QRCodeRecord>(const JsonValue& value);

} // namespace tavrilune
