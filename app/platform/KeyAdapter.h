#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/model/HotKey.h"

namespace tavrilune {

// A key-down as panels and the shortcut recorder see it: already translated into the
// stored key codes and modifier flag bits, so that it compares directly with a HotKey.
struct KeyEvent {
    // Stands for a key that has no stored key code (keypad digits, media keys...).
    // It never equals a recorded key.
    static constexpr std::uint32_t unknownKeyCode = 0xFFFF;

    std::uint32_t keyCode = unknownKeyCode;
    std::uint32_t modifierFlags = 0;
    // The text the key types, UTF-8; empty for keys that type nothing.
    std::string text;
    bool isRepeat = false;
    // A modifier key went down or up; `modifierFlags` are the flags after the change and
    // `keyCode` names the modifier key.
    bool isFlagsChanged = false;
    // Caps Lock is on. Not a modifier of the flags: shortcuts ignore it, though a
    // handler that wants exactly one modifier may refuse it.
    bool capsLock = false;

    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// Translates stored key codes to X keycodes and back by the position of the key on the
// keyboard, so a stored shortcut means the same physical key whatever the layout. X
// keycodes are those of the standard evdev keymap (Linux input code + 8). Modifiers map
// command to Ctrl, option to Alt, control to Super and shift to Shift.
namespace KeyAdapter {

// An X keycode. A type of its own, because the numbers overlap the stored key codes with
// other meanings: X keycode 60 is the period key, stored key code 60 the right Shift.
enum class XKeycode : std::uint8_t {};

// Core X modifier mask bits.
inline constexpr std::uint16_t xShiftMask = 0x01;
inline constexpr std::uint16_t xLockMask = 0x02;
inline constexpr std::uint16_t xControlMask = 0x04;
inline constexpr std::uint16_t xMod1Mask = 0x08; // Alt
inline constexpr std::uint16_t xMod4Mask = 0x40; // Super

// The X keycode of a stored key code, or nothing for a key this program cannot place.
std::optional<XKeycode> xKeycode(std::uint32_t keyCode);
// The stored key code of an X keycode, or nothing for a key without one.
std::optional<std::uint32_t> keyCode(XKeycode xKeycode);

// X modifier mask of the four modifier bits; every other bit is dropped.
std::uint16_t xModifiers(std::uint32_t modifierFlags);
// Modifier flag bits of an X key event's state; lock, Num Lock and button bits are
// dropped.
std::uint32_t modifierFlags(std::uint16_t xState);

// The text a user sees for a combination, the one the log writes too: Linux modifier
// names in the order Ctrl, Alt, Shift, Super, then the key name, joined by "+"
// ("Ctrl+Shift+K", "Alt+V", "键49"); "未设置" when unset.
std::string displayText(const HotKey& hotKey);

} // namespace KeyAdapter

} // namespace tavrilune
