// Stored hot keys and quick actions (the first byte picks a hot key, a list of item hot
// keys or a quick action; the rest is the JSON text): refused with JsonDecodingError
// or read into a value that round-trips, can be shown, and whose key, when the adapter
// places it, maps to an X keycode and back to itself.

#include <cstdint>
#include <string>
#include <vector>

#include "app/platform/KeyAdapter.h"
#include "core/model/HotKey.h"
#include "core/model/HotKeyDisplay.h"
#include "core/model/QuickAction.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/JsonForms.h"

using namespace tavrilune;
using tavrilune::fuzz::checkJsonForm;
using tavrilune::fuzz::FuzzInput;
using tavrilune::fuzz::isDocumented;
using tavrilune::fuzz::require;

namespace {

void show(const HotKey& hotKey) {
    require(!displayString(hotKey).empty(), "every stored hot key has a display string");
    require(!KeyAdapter::displayText(hotKey).empty(), "every stored hot key has a display text");
    diagnosticToken(hotKey);
    if (const auto xKeycode = KeyAdapter::xKeycode(hotKey.keyCode)) {
        require(KeyAdapter::keyCode(*xKeycode) == hotKey.keyCode, "a placed key maps back to its own key code");
    }
    require(KeyAdapter::modifierFlags(KeyAdapter::xModifiers(hotKey.modifierFlags)) ==
                (hotKey.modifierFlags & HotKey::modifierMask),
            "the four modifiers map to X and back");
}

template <typename Normalize>
void checkItemKeys(const std::string& text, Normalize normalize) {
    JsonValue array;
    try {
        array = Json::parse(text);
    } catch (const JsonDecodingError&) {
        return;
    }
    if (!array.is_array()) {
        return;
    }
    std::vector<HotKey> keys;
    try {
        for (const JsonValue& element : array) {
            keys.push_back(fromJson<HotKey>(element));
        }
    } catch (...) {
        isDocumented<JsonDecodingError>(std::current_exception());
        return;
    }
    const std::vector<HotKey> normalized = normalize(keys);
    require(normalize(normalized) == normalized, "normalising item hot keys twice changes nothing more");
    for (const HotKey& key : normalized) {
        show(key);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::uint8_t form = input.byte() % 4;
    const std::string text = input.restText();
    switch (form) {
    case 0:
        if (const auto hotKey = checkJsonForm<HotKey>(text)) {
            show(*hotKey);
        }
        break;
    case 1: checkItemKeys(text, HotKey::normalizedHistoryItemHotKeys); break;
    case 2: checkItemKeys(text, HotKey::normalizedFavoriteItemHotKeys); break;
    default:
        if (const auto binding = checkJsonForm<QuickActionBinding>(text)) {
            binding->title();
            binding->historyQuery();
            show(binding->hotKey);
        }
        break;
    }
    return 0;
}
