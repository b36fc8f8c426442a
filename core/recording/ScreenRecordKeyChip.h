#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/support/Uuid.h"

namespace tavrilune {

// One shortcut shown as a small dark chip in the frame's lower-left corner.
struct ScreenRecordKeyChip {
    static constexpr double lifetime = 1.0;
    static constexpr std::size_t maxVisible = 5;

    Uuid id;
    std::string label;
    double startedAt = 0;

    // 1 for the first 0.8 s, then a linear fade to 0 at the end of the lifetime; no value
    // before the press or after.
    std::optional<double> opacity(double time) const;

    friend bool operator==(const ScreenRecordKeyChip&, const ScreenRecordKeyChip&) = default;
};

namespace ScreenRecordKeyHUDLogic {

// Escape and Space: never shown, whatever modifiers are held.
inline constexpr std::uint16_t suppressedKeyCodes[] = {53, 49};

struct VisibleChip {
    ScreenRecordKeyChip chip;
    double opacity = 0;

    friend bool operator==(const VisibleChip&, const VisibleChip&) = default;
};

// Points; the first chip's lower-left corner sits at the origin measured from the
// selection's left and bottom edges.
struct Layout {
    double originX = 0;
    double originYFromBottom = 0;
    double chipHeight = 0;
    double spacing = 0;

    friend bool operator==(const Layout&, const Layout&) = default;
};

// Keys that only modify (Command, Shift, Caps Lock, Option, Control, Function and their
// right-hand twins).
bool isModifierOnly(std::uint16_t keyCode);

// Shift does not count: Shift with a letter is typing.
bool hasMeaningfulModifier(bool command, bool option, bool control);

bool shouldDisplay(std::uint16_t keyCode, bool isModifierOnly, bool hasMeaningfulModifier);

// The symbol of Return, Tab, the deletes, the arrows and F1 to F12; no value for others.
std::optional<std::string_view> specialLabel(std::uint16_t keyCode);

// The combination as it is burnt into the video: the held modifiers by their Linux names
// ("Ctrl+Alt+"), then the key's special label, else the characters it types without
// modifiers in upper case, else "·". modifierFlags are the stored modifier bits.
std::string label(std::uint32_t modifierFlags, std::uint16_t keyCode, std::string_view characters);

// The label of a key press that makes a chip, or no value when it makes none.
std::optional<std::string> chipLabel(std::uint32_t modifierFlags, std::uint16_t keyCode, std::string_view characters);

// Drops the chips no longer alive at the time, appends one for the trimmed label and keeps
// the newest maxVisible. A label of only white space changes nothing.
std::vector<ScreenRecordKeyChip> append(const std::vector<ScreenRecordKeyChip>& chips, std::string_view label,
                                        double time, UuidSource& ids);

// The chips alive at the time with their opacity, in input order.
std::vector<VisibleChip> visible(const std::vector<ScreenRecordKeyChip>& chips, double time);

// The chip count does not change the layout; it is taken for callers that lay out a row.
Layout layout(std::size_t chipCount, double selectionWidth, double selectionHeight);

} // namespace ScreenRecordKeyHUDLogic

} // namespace tavrilune
