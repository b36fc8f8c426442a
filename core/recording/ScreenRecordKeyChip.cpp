#include "core/recording/ScreenRecordKeyChip.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

#include "core/model/HotKey.h"
#include "core/model/HotKeyDisplay.h"
#include "core/support/SaturatingMath.h"
#include "core/support/Text.h"

namespace tavrilune {

namespace {

bool isAlive(const ScreenRecordKeyChip& chip, double time) {
    const double elapsed = time - chip.startedAt;
    return elapsed >= 0 && elapsed <= ScreenRecordKeyChip::lifetime;
}

} // namespace

std::optional<double> ScreenRecordKeyChip::opacity(double time) const {
    if (!isAlive(*this, time)) {
        return std::nullopt;
    }
    const double elapsed = time - startedAt;
    if (elapsed < 0.8) {
        return 1.0;
    }
    return std::max(0.0, (1 - elapsed) / 0.2);
}

namespace ScreenRecordKeyHUDLogic {

bool isModifierOnly(std::uint16_t keyCode) { return keyCode >= 54 && keyCode <= 63; }

bool hasMeaningfulModifier(bool command, bool option, bool control) { return command || option || control; }

bool shouldDisplay(std::uint16_t keyCode, bool isModifierOnly, bool hasMeaningfulModifier) {
    if (isModifierOnly) {
        return false;
    }
    if (std::find(std::begin(suppressedKeyCodes), std::end(suppressedKeyCodes), keyCode) !=
        std::end(suppressedKeyCodes)) {
        return false;
    }
    return hasMeaningfulModifier || specialLabel(keyCode).has_value();
}

std::optional<std::string_view> specialLabel(std::uint16_t keyCode) {
    static constexpr std::array<std::pair<std::uint16_t, std::string_view>, 21> labels{{
        {36, "⏎"},  {76, "⏎"},  {48, "⇥"},   {51, "⌫"},   {117, "⌦"},   {123, "←"},   {124, "→"},
        {125, "↓"}, {126, "↑"}, {122, "F1"}, {120, "F2"}, {99, "F3"},   {118, "F4"},  {96, "F5"},
        {97, "F6"}, {98, "F7"}, {100, "F8"}, {101, "F9"}, {109, "F10"}, {103, "F11"}, {111, "F12"},
    }};
    const auto entry =
        std::find_if(labels.begin(), labels.end(), [keyCode](const auto& pair) { return pair.first == keyCode; });
    if (entry == labels.end()) {
        return std::nullopt;
    }
    return entry->second;
}

std::string label(std::uint32_t modifierFlags, std::uint16_t keyCode, std::string_view characters) {
    std::string text = modifierDisplayPrefix(modifierFlags);
    if (const auto special = specialLabel(keyCode)) {
        return text.append(*special);
    }
    if (characters.empty()) {
        return text + "·";
    }
    return text + Text::uppercased(characters);
}

std::optional<std::string> chipLabel(std::uint32_t modifierFlags, std::uint16_t keyCode, std::string_view characters) {
    const bool meaningful = hasMeaningfulModifier(
        modifierFlags & HotKey::commandFlag, modifierFlags & HotKey::optionFlag, modifierFlags & HotKey::controlFlag);
    if (!shouldDisplay(keyCode, isModifierOnly(keyCode), meaningful)) {
        return std::nullopt;
    }
    return label(modifierFlags, keyCode, characters);
}

std::vector<ScreenRecordKeyChip> append(const std::vector<ScreenRecordKeyChip>& chips, std::string_view label,
                                        double time, UuidSource& ids) {
    std::string trimmed = Text::trimmed(label);
    if (trimmed.empty()) {
        return chips;
    }
    std::vector<ScreenRecordKeyChip> result;
    std::copy_if(chips.begin(), chips.end(), std::back_inserter(result),
                 [time](const ScreenRecordKeyChip& chip) { return isAlive(chip, time); });
    result.push_back({ids.next(), std::move(trimmed), time});
    if (result.size() > ScreenRecordKeyChip::maxVisible) {
        result.erase(result.begin(), result.end() - ScreenRecordKeyChip::maxVisible);
    }
    return result;
}

std::vector<VisibleChip> visible(const std::vector<ScreenRecordKeyChip>& chips, double time) {
    std::vector<VisibleChip> result;
    for (const ScreenRecordKeyChip& chip : chips) {
        if (const auto opacity = chip.opacity(time)) {
            result.push_back({chip, *opacity});
        }
    }
    return result;
}

Layout layout(std::size_t /*chipCount*/, double selectionWidth, double selectionHeight) {
    const double chipHeight = SaturatingMath::clamped(0.06 * std::min(selectionWidth, selectionHeight), 18, 28);
    return Layout{12, 12, chipHeight, 6};
}

} // namespace ScreenRecordKeyHUDLogic

} // namespace tavrilune
