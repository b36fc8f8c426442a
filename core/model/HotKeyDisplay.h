#pragma once

#include <cstdint>
#include <string>

#include "core/model/HotKey.h"

namespace tavrilune {

// Names of the keys as the program shows them in its own symbol form.
namespace KeyCodeNames {

// Letters, digits, ",", "/" and "." by their fixed names, F1 to F20 by position,
// anything else as "键" followed by the key code ("键49" for the space bar).
std::string name(std::uint32_t keyCode);

// The eleven punctuation keys that a recorder may take without a modifier when its
// field allows it.
bool isPunctuation(std::uint16_t keyCode);

} // namespace KeyCodeNames

// The Linux names of the held modifiers, each followed by "+", in the order Ctrl, Alt,
// Shift, Super ("Ctrl+Shift+"); empty when none is held. Command is Ctrl, option Alt and
// control Super, as the key adapter maps them.
std::string modifierDisplayPrefix(std::uint32_t modifierFlags);

// The one text for a combination, on screen and in the log alike: the modifier prefix,
// then the key name ("Ctrl+Shift+K", "Alt+V", "键49"); "未设置" when unset.
std::string displayString(const HotKey& hotKey);

// The display string, then " key=<code> mods=0x<flags in lower-case hex>", for example
// "Alt+V key=9 mods=0x80800".
std::string diagnosticToken(const HotKey& hotKey);

} // namespace tavrilune
