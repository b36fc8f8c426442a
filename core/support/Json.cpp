#include "core/support/Json.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <type_traits>

#include <fmt/format.h>

#include "core/support/Text.h"
#include "core/support/Uuid.h"

namespace tavrilune {
namespace {

// The writer relies on the object map iterating in std::string order, which compares
// as unsigned bytes: that is the canonical key order.
static_assert(std::is_same_v<JsonValue::object_comparator_t, std::less<>>);

// Whole doubles below this magnitude are exact integers, so their digits are the shortest
// form that reads back as the same value.
constexpr double kExactIntegerLimit = 9007199254740992.0; // 2^53

void writeString(std::string& out, const std::string& text) {
    if (!Text::isValidUtf8(text)) {
        throw JsonEncodingError("cannot write a string that is not valid UTF-8");
    }
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '/': out += "\\/"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                fmt::format_to(std::back_inserter(out), "\\u{:04x}", static_cast<unsigned>(c));
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void writeDouble(std::string& out, double value) {
    if (!std::isfinite(value)) {
        throw JsonEncodingError(fmt::format("cannot write {} as JSON", value));
    }
    if (std::fabs(value) < kExactIntegerLimit && std::trunc(value) == value) {
        // -0.0 lands here too and prints as "0".
        out += std::to_string(static_cast<std::int64_t>(value));
        return;
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general);
    out.append(buffer, result.ptr);
}

// Object keys come out in the container's own order: sorted for JsonValue, as inserted
// for OrderedJsonValue.
template <typename Value>
void writeValue(std::string& out, const Value& value) {
    switch (value.type()) {
    case Value::value_t::null: out += "null"; return;
    case Value::value_t::boolean: out += value.template get<bool>() ? "true" : "false"; return;
    case Value::value_t::number_integer: out += std::to_string(value.template get<std::int64_t>()); return;
    case Value::value_t::number_unsigned: out += std::to_string(value.template get<std::uint64_t>()); return;
    case Value::value_t::number_float: writeDouble(out, value.template get<double>()); return;
    case Value::value_t::string: writeString(out, value.template get_ref<const std::string&>()); return;
    case Value::value_t::array: {
        out += '[';
        bool first = true;
        for (const auto& element : value) {
            if (!first) {
                out += ',';
            }
            first = false;
            writeValue(out, element);
        }
        out += ']';
        return;
    }
    case Value::value_t::object: {
        out += '{';
        bool first = true;
        for (const auto& [key, element] : value.items()) {
            if (!first) {
                out += ',';
            }
            first = false;
            writeString(out, key);
            out += ':';
            writeValue(out, element);
        }
        out += '}';
        return;
    }
    case Value::value_t::binary:
    case Value::value_t::discarded: break;
    }
    throw JsonEncodingError("cannot write a binary or discarded value as JSON");
}

// The JSON library copies and prints values recursively, so hostile nesting is refused
// before parsing. Brackets inside strings do not count.
bool nestsDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) {
                return true;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

std::string_view typeName(const JsonValue& value) {
    switch (value.type()) {
    case JsonValue::value_t::null: return "null";
    case JsonValue::value_t::boolean: return "a boolean";
    case JsonValue::value_t::number_integer:
    case JsonValue::value_t::number_unsigned: return "an integer";
    case JsonValue::value_t::number_float: return "a floating-point number";
    case JsonValue::value_t::string: return "a string";
    case JsonValue::value_t::array: return "an array";
    case JsonValue::value_t::object: return "an object";
    case JsonValue::value_t::binary: return "binary data";
    case JsonValue::value_t::discarded: return "a discarded value";
    }
    return "an unknown value";
}

[[noreturn]] void throwWrongType(const JsonValue& value, std::string_view what, std::string_view expected) {
    throw JsonDecodingError(fmt::format("{}: expected {}, found {}", what, expected, typeName(value)));
}

[[noreturn]] void throwOutOfRange(const JsonValue& value, std::string_view what, std::string_view range) {
    throw JsonDecodingError(fmt::format("{}: {} does not fit {}", what, value.dump(), range));
}

bool isInteger(const JsonValue& value) {
    return value.is_number_integer(); // true for both signed and unsigned storage
}

} // namespace

namespace Json {

std::string write(const JsonValue& value) {
    std::string out;
    writeValue(out, value);
    return out;
}

std::string write(const OrderedJsonValue& value) {
    std::string out;
    writeValue(out, value);
    return out;
}

JsonValue parse(std::string_view text) {
    if (nestsDeeperThan(text, maxNestingDepth)) {
        throw JsonDecodingError(fmt::format("invalid JSON: nested deeper than {} levels", maxNestingDepth));
    }
    try {
        return JsonValue::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/true,
                                /*ignore_comments=*/false);
    } catch (const JsonValue::exception& error) {
        throw JsonDecodingError(fmt::format("invalid JSON: {}", error.what()));
    }
}

bool readBool(const JsonValue& value, std::string_view what) {
    if (!value.is_boolean()) {
        throwWrongType(value, what, "a boolean");
    }
    return value.get<bool>();
}

std::string readString(const JsonValue& value, std::string_view what) {
    if (!value.is_string()) {
        throwWrongType(value, what, "a string");
    }
    return value.get<std::string>();
}

std::int64_t readInt64(const JsonValue& value, std::string_view what) {
    if (!isInteger(value)) {
        throwWrongType(value, what, "an integer");
    }
    if (value.is_number_unsigned()) {
        const auto unsignedValue = value.get<std::uint64_t>();
        if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            throwOutOfRange(value, what, "a 64-bit signed integer");
        }
        return static_cast<std::int64_t>(unsignedValue);
    }
    return value.get<std::int64_t>();
}

std::int32_t readInt32(const JsonValue& value, std::string_view what) {
    if (!isInteger(value)) {
        throwWrongType(value, what, "an integer");
    }
    if (value.is_number_unsigned()) {
        if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
            throwOutOfRange(value, what, "a 32-bit signed integer");
        }
        return static_cast<std::int32_t>(value.get<std::uint64_t>());
    }
    const auto signedValue = value.get<std::int64_t>();
    if (signedValue < std::numeric_limits<std::int32_t>::min() ||
        signedValue > std::numeric_limits<std::int32_t>::max()) {
        throwOutOfRange(value, what, "a 32-bit signed integer");
    }
    return static_cast<std::int32_t>(signedValue);
}

std::uint32_t readUInt32(const JsonValue& value, std::string_view what) {
    if (!isInteger(value)) {
        throwWrongType(value, what, "an integer");
    }
    if (value.is_number_unsigned()) {
        if (value.get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max()) {
            throwOutOfRange(value, what, "a 32-bit unsigned integer");
        }
        return static_cast<std::uint32_t>(value.get<std::uint64_t>());
    }
    const auto signedValue = value.get<std::int64_t>();
    if (signedValue < 0 || signedValue > std::numeric_limits<std::uint32_t>::max()) {
        throwOutOfRange(value, what, "a 32-bit unsigned integer");
    }
    return static_cast<std::uint32_t>(signedValue);
}

double readDouble(const JsonValue& value, std::string_view what) {
    if (value.is_number_unsigned()) {
        return static_cast<double>(value.get<std::uint64_t>());
    }
    if (value.is_number_integer()) {
        return static_cast<double>(value.get<std::int64_t>());
    }
    if (!value.is_number_float()) {
        throwWrongType(value, what, "a number");
    }
    // Parsed text never holds one, but a value built in code may.
    const double number = value.get<double>();
    if (!std::isfinite(number)) {
        throw JsonDecodingError(fmt::format("{}: the number is not finite", what));
    }
    return number;
}

const JsonValue* member(const JsonValue& object, std::string_view key) {
    if (!object.is_object()) {
        throw JsonDecodingError(fmt::format("{}: expected a member of an object, found {}", key, typeName(object)));
    }
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return nullptr;
    }
    return &*found;
}

const JsonValue& requiredMember(const JsonValue& object, std::string_view key) {
    const JsonValue* found = member(object, key);
    if (found == nullptr) {
        throw JsonDecodingError(fmt::format("{}: missing required member", key));
    }
    return *found;
}

Uuid readUuid(const JsonValue& value, std::string_view what) {
    const std::string text = readString(value, what);
    if (const std::optional<Uuid> uuid = Uuid::fromString(text)) {
        return *uuid;
    }
    throw JsonDecodingError(fmt::format("{}: not a UUID: \"{}\"", what, text));
}

void readIfPresent(const JsonValue& object, std::string_view key, bool& field) {
    if (const JsonValue* found = member(object, key)) {
        field = readBool(*found, key);
    }
}

void readIfPresent(const JsonValue& object, std::string_view key, double& field) {
    if (const JsonValue* found = member(object, key)) {
        field = readDouble(*found, key);
    }
}

void readIfPresent(const JsonValue& object, std::string_view key, std::int64_t& field) {
    if (const JsonValue* found = member(object, key)) {
        field = readInt64(*found, key);
    }
}

void readIfPresent(const JsonValue& object, std::string_view key, std::string& field) {
    if (const JsonValue* found = member(object, key)) {
        field = readString(*found, key);
    }
}

void throwUnknownRawValue(std::string_view what, std::string_view raw) {
    throw JsonDecodingError(fmt::format("{}: unknown raw value \"{}\"", what, raw));
}

} // namespace Json
} // namespace tavrilune
