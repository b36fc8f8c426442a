#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "core/support/Json.h"
#include "fuzz/support/FuzzInput.h"

// The contract every stored JSON form shares: text that is not JSON, or JSON that is not
// the form, is refused with JsonDecodingError (or an error the form documents besides);
// a value that is read writes back without error, reads back as itself, and writes the
// same bytes again.
namespace tavrilune::fuzz {

template <typename Value, typename... DocumentedErrors>
std::optional<Value> readJsonForm(std::string_view text) {
    try {
        return fromJson<Value>(Json::parse(text));
    } catch (...) {
        isDocumented<JsonDecodingError, DocumentedErrors...>(std::current_exception());
        return std::nullopt;
    }
}

template <typename Value, typename... DocumentedErrors>
std::optional<Value> checkJsonForm(std::string_view text) {
    const std::optional<Value> value = readJsonForm<Value, DocumentedErrors...>(text);
    if (!value) {
        return std::nullopt;
    }
    const std::string written = Json::write(toJson(*value));
    const Value again = fromJson<Value>(Json::parse(written));
    require(again == *value, "a value read from JSON reads back as itself from what it writes");
    require(Json::write(toJson(again)) == written, "a value read back writes the same bytes");
    return value;
}

} // namespace tavrilune::fuzz
