#include "core/model/HotKeyDisplay.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include <fmt/format.h>

namespace tavrilune {

namespace KeyCodeNames {

std::string name(std::uint32_t keyCode) {
    static constexpr std::array<std::pair<std::uint32_t, std::string_view>, 39> fixedNames{{
        {0, "A"},  {1, "S"},  {2, "D"},  {3, "F"},  {4, "H"},  {5, "G"},  {6, "Z"},  {7, "X"},  {8, "C"},  {9, "V"},
        {11, "B"}, {12, "Q"}, {13, "W"}, {14, "E"}, {15, "R"}, {16, "Y"}, {17, "T"}, {18, "1"}, {19, "2"}, {20, "3"},
        {21, "4"}, {22, "6"}, {23, "5"}, {25, "9"}, {26, "7"}, {28, "8"}, {29, "0"}, {31, "O"}, {32, "U"}, {34, "I"},
        {35, "P"}, {37, "L"}, {38, "J"}, {40, "K"}, {43, ","}, {44, "/"}, {45, "N"}, {46, "M"}, {47, "."},
    }};
    const auto fixed = std::find_if(fixedNames.begin(), fixedNames.end(),
                                    [keyCode](const auto& entry) { return entry.first == keyCode; });
    if (fixed != fixedNames.end()) {
        return std::string(fixed->second);
    }
    const auto& functionKeys = HotKey::functionKeyCodes();
    const auto function = std::find(functionKeys.begin(), functionKeys.end(), keyCode);
    if (function != functionKeys.end()) {
        return fmt::format("F{}", function - functionKeys.begin() + 1);
    }
    return fmt::format("键{}", keyCode);
}

bool isPunctuation(std::uint16_t keyCode) {
    static constexpr std::array<std::uint16_t, 11> codes{24, 27, 30, 33, 39, 41, 42, 43, 44, 47, 50};
    return std::find(codes.begin(), codes.end(), keyCode) != codes.end();
}

} // namespace KeyCodeNames

std::string modifierDisplayPrefix(std::uint32_t modifierFlags) {
    static constexpr std::array<std::pair<std::uint32_t, std::string_view>, 4> names{{
        {HotKey::commandFlag, "Ctrl+"},
        {HotKey::optionFlag, "Alt+"},
        {HotKey::shiftFlag, "Shift+"},
        {HotKey::controlFlag, "Super+"},
    }};
    std::string prefix;
    for (const auto& [flag, name] : names) {
        if (modifierFlags & flag) {
            prefix += name;
        }
    }
    return prefix;
}

std::string displayString(const HotKey& hotKey) {
    if (!hotKey.isAssigned()) {
        return "未设置";
    }
    return modifierDisplayPrefix(hotKey.modifierFlags) + KeyCodeNames::name(hotKey.keyCode);
}

std::string diagnosticToken(const HotKey& hotKey) {
    return fmt::format("{} key={} mods=0x{:x}", displayString(hotKey), hotKey.keyCode, hotKey.modifierFlags);
}

} // namespace tavrilune
