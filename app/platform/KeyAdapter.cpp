#include "app/platform/KeyAdapter.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

#include "core/model/HotKeyDisplay.h"

namespace tavrilune::KeyAdapter {

namespace {

// Stored key code -> X keycode. The stored codes name positions on the ANSI layout; the
// X side is the evdev code of the key at the same place plus 8.
constexpr std::pair<std::uint32_t, std::uint8_t> keyTable[] = {
    // Letters.
    {0, 38},
    {11, 56},
    {8, 54},
    {2, 40},
    {14, 26},
    {3, 41},
    {5, 42},
    {4, 43},
    {34, 31},
    {38, 44},
    {40, 45},
    {37, 46},
    {46, 58},
    {45, 57},
    {31, 32},
    {35, 33},
    {12, 24},
    {15, 27},
    {1, 39},
    {17, 28},
    {32, 30},
    {9, 55},
    {13, 25},
    {7, 53},
    {16, 29},
    {6, 52},
    // Digits 1 to 9, 0.
    {18, 10},
    {19, 11},
    {20, 12},
    {21, 13},
    {23, 14},
    {22, 15},
    {26, 16},
    {28, 17},
    {25, 18},
    {29, 19},
    // Punctuation: - = [ ] ; ' ` \ , . /
    {27, 20},
    {24, 21},
    {33, 34},
    {30, 35},
    {41, 47},
    {39, 48},
    {50, 49},
    {42, 51},
    {43, 59},
    {47, 60},
    {44, 61},
    // Return, Tab, Space, Delete (backspace), Escape, keypad Enter.
    {36, 36},
    {48, 23},
    {49, 65},
    {51, 22},
    {53, 9},
    {76, 104},
    // Forward Delete, Home, End, Page Up, Page Down.
    {117, 119},
    {115, 110},
    {119, 115},
    {116, 112},
    {121, 117},
    // Arrows: left, right, down, up.
    {123, 113},
    {124, 114},
    {125, 116},
    {126, 111},
    // Left and right Shift, which flags-changed events name.
    {56, 50},
    {60, 62},
    // F1 to F20.
    {122, 67},
    {120, 68},
    {99, 69},
    {118, 70},
    {96, 71},
    {97, 72},
    {98, 73},
    {100, 74},
    {101, 75},
    {109, 76},
    {103, 95},
    {111, 96},
    {105, 191},
    {107, 192},
    {113, 193},
    {106, 194},
    {64, 195},
    {79, 196},
    {80, 197},
    {90, 198},
};

struct ModifierPair {
    std::uint32_t flag;
    std::uint16_t xMask;
};

constexpr std::array<ModifierPair, 4> modifierTable{{
    {HotKey::commandFlag, xControlMask},
    {HotKey::optionFlag, xMod1Mask},
    {HotKey::controlFlag, xMod4Mask},
    {HotKey::shiftFlag, xShiftMask},
}};

} // namespace

std::optional<XKeycode> xKeycode(std::uint32_t code) {
    const auto entry =
        std::find_if(std::begin(keyTable), std::end(keyTable), [code](const auto& pair) { return pair.first == code; });
    if (entry == std::end(keyTable)) {
        return std::nullopt;
    }
    return XKeycode{entry->second};
}

std::optional<std::uint32_t> keyCode(XKeycode xCode) {
    const auto entry = std::find_if(std::begin(keyTable), std::end(keyTable), [xCode](const auto& pair) {
        return pair.second == static_cast<std::uint8_t>(xCode);
    });
    if (entry == std::end(keyTable)) {
        return std::nullopt;
    }
    return entry->first;
}

std::uint16_t xModifiers(std::uint32_t flags) {
    std::uint16_t mask = 0;
    for (const auto& pair : modifierTable) {
        if (flags & pair.flag) {
            mask |= pair.xMask;
        }
    }
    return mask;
}

std::uint32_t modifierFlags(std::uint16_t xState) {
    std::uint32_t flags = 0;
    for (const auto& pair : modifierTable) {
        if (xState & pair.xMask) {
            flags |= pair.flag;
        }
    }
    return flags;
}

std::string displayText(const HotKey& hotKey) { return displayString(hotKey); }

} // namespace tavrilune::KeyAdapter
