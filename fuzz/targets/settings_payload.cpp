// The settings payload as SQLite and the JSON database keep it: damaged text is refused
// with JsonDecodingError and a newer schema with PersistentDatabaseError; a payload that
// is read encodes and decodes to itself, and the settings it stands for survive being
// stored again.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/storage/PersistentSettings.h"
#include "fuzz/support/FuzzInput.h"

using namespace tavrilune;
using tavrilune::fuzz::isDocumented;
using tavrilune::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::optional<PersistentSettings> payload;
    try {
        payload = PersistentSettings::decode(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (...) {
        isDocumented<JsonDecodingError, PersistentDatabaseError>(std::current_exception());
        return 0;
    }
    const std::string encoded = payload->encode();
    const PersistentSettings again = PersistentSettings::decode(encoded);
    require(again == *payload, "a decoded payload decodes as itself from its encoding");
    require(again.encode() == encoded, "a payload encodes the same bytes twice");

    const AppSettings settings = payload->domainSettings();
    const PersistentSettings stored(settings);
    require(PersistentSettings::decode(stored.encode()).domainSettings() == settings,
            "the settings of a payload survive being stored and read again");
    return 0;
}
