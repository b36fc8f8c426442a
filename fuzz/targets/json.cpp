// Strict JSON reading and canonical writing: any text is either refused with
// JsonDecodingError or read into a value whose canonical text reads back as the same
// value and is its own canonical text; the typed reads answer or refuse, never more.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/support/Json.h"
#include "core/support/Uuid.h"
#include "fuzz/support/FuzzInput.h"

using namespace tavrilune;
using tavrilune::fuzz::require;

namespace {

template <typename Read>
void tryRead(Read read) {
    try {
        read();
    } catch (const JsonDecodingError&) {
    }
}

void readEveryWay(const JsonValue& value) {
    tryRead([&] { Json::readBool(value, "fuzz"); });
    tryRead([&] { Json::readString(value, "fuzz"); });
    tryRead([&] { Json::readInt64(value, "fuzz"); });
    tryRead([&] { Json::readInt32(value, "fuzz"); });
    tryRead([&] { Json::readUInt32(value, "fuzz"); });
    tryRead([&] { Json::readDouble(value, "fuzz"); });
    tryRead([&] { Json::readUuid(value, "fuzz"); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    JsonValue value;
    try {
        value = Json::parse(text);
    } catch (const JsonDecodingError&) {
        return 0;
    }
    const std::string written = Json::write(value);
    const JsonValue again = Json::parse(written);
    require(again == value, "canonical text reads back as the value it was written from");
    require(Json::write(again) == written, "canonical text is its own canonical text");

    readEveryWay(value);
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            readEveryWay(member);
            require(Json::member(value, key) == (member.is_null() ? nullptr : &member),
                    "member finds every key but the null ones");
        }
    }
    if (value.is_array()) {
        for (const JsonValue& element : value) {
            readEveryWay(element);
        }
    }
    return 0;
}
