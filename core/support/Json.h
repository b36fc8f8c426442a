#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/support/RawValue.h"

// JSON for stored forms. Values are nlohmann::json; writing is canonical and reading
// is strict, so that stored bytes are stable and a wrong type is an error, not a guess.
namespace tavrilune {

struct Uuid;

using JsonValue = nlohmann::json;
// An object that keeps its keys in the order they were inserted, for the few forms whose
// key order is fixed by their own definition rather than sorted.
using OrderedJsonValue = nlohmann::ordered_json;

// A stored form that cannot be read: wrong type, out of range, missing key, bad syntax.
class JsonDecodingError : public std::runtime_error {
public:
    explicit JsonDecodingError(const std::string& message) : std::runtime_error(message) {}
};

// A value that has no JSON form (a NaN or an infinity).
class JsonEncodingError : public std::runtime_error {
public:
    explicit JsonEncodingError(const std::string& message) : std::runtime_error(message) {}
};

namespace Json {

// The deepest nesting of arrays and objects that `parse` accepts; deeper input is
// refused before it reaches the recursive parts of the JSON library.
inline constexpr int maxNestingDepth = 512;

// Canonical text: compact, object keys sorted by their UTF-8 bytes at every level,
// "/" written as "\/", non-ASCII written raw, control characters as \uXXXX (with the
// short forms \b \f \n \r \t), integers as their digits, and doubles in one fixed form:
// an integral double of magnitude below 2^53 as its integer digits ("1", "-0" as "0"),
// any other as the shortest text that reads back as the same double. NaN and
// infinities throw JsonEncodingError, and so does a string that is not valid UTF-8.
std::string write(const JsonValue& value);
// The same text with the keys of every object in the order they were inserted.
std::string write(const OrderedJsonValue& value);

// Parses a complete JSON text; trailing content, comments, invalid UTF-8 and nesting
// deeper than maxNestingDepth are errors. Throws JsonDecodingError.
JsonValue parse(std::string_view text);

// Typed reads that never convert silently. Each throws JsonDecodingError naming
// `what` when the value has another type or does not fit.
bool readBool(const JsonValue& value, std::string_view what);
std::string readString(const JsonValue& value, std::string_view what);
std::int64_t readInt64(const JsonValue& value, std::string_view what);   // integers only
std::int32_t readInt32(const JsonValue& value, std::string_view what);   // integers only
std::uint32_t readUInt32(const JsonValue& value, std::string_view what); // integers only
double readDouble(const JsonValue& value, std::string_view what);        // integers accepted, finite only
Uuid readUuid(const JsonValue& value, std::string_view what);            // a string Uuid::fromString reads

// The member `key` of an object, or nullptr when it is missing or null. Throws when
// `object` is not an object.
const JsonValue* member(const JsonValue& object, std::string_view key);

// The member `key`, which must be present and not null.
const JsonValue& requiredMember(const JsonValue& object, std::string_view key);

// Reads the member `key` into `field` with the typed read above when it is present and
// not null; otherwise `field` keeps its value, so optional keys fall back to defaults.
void readIfPresent(const JsonValue& object, std::string_view key, bool& field);
void readIfPresent(const JsonValue& object, std::string_view key, double& field);
void readIfPresent(const JsonValue& object, std::string_view key, std::int64_t& field);
void readIfPresent(const JsonValue& object, std::string_view key, std::string& field);

// Throws the JsonDecodingError for a raw value of `what` that names no case.
[[noreturn]] void throwUnknownRawValue(std::string_view what, std::string_view raw);

// An enumeration stored as its raw value (see RawValue.h): the raw string, and back.
// Reading throws JsonDecodingError naming `what` for anything but a known raw value.
template <typename Enum>
JsonValue rawValueJson(Enum value) {
    return JsonValue(std::string(rawValue(value)));
}

template <typename Enum>
Enum readRawValue(const JsonValue& value, std::string_view what) {
    const std::string raw = readString(value, what);
    if (const std::optional<Enum> decoded = fromRawValue<Enum>(raw)) {
        return *decoded;
    }
    throwUnknownRawValue(what, raw);
}

} // namespace Json
} // namespace tavrilune

namespace tavrilune {

// Stored types declare, beside the type,
//     JsonValue toJson(const T&);
//     template <> T fromJson<T>(const JsonValue&);   (throws JsonDecodingError)
template <typename T>
T fromJson(const JsonValue& value);

} // namespace tavrilune
