#pragma once

#include <optional>
#include <string_view>

#include "core/capture/PickedColor.h"

// Colours read back from text as people copy them: "#FF3B30", "0xff3b30", "#abc",
// "rgb(255, 59, 48)", "rgb(100%, 23%, 19%)" or "255, 59, 48". Pure; any thread.
namespace tavrilune::PickedColorParsing {

// Texts longer than this many user-perceived characters (after trimming) are never a colour.
inline constexpr std::size_t maximumCharacterCount = 64;

// The colour the text names, trimmed of white space and newlines first; nothing for any
// other text. Hexadecimal wins over the function form, which wins over bare components;
// channels out of range are clamped.
std::optional<PickedColor> parse(std::string_view text);

// The relative luminance of the colour, 0 (black) to 1 (white).
double relativeLuminance(const PickedColor& color);

// Whether dark text reads better than light text on the colour (luminance above 0.55).
bool prefersDarkForeground(const PickedColor& color);

} // namespace tavrilune::PickedColorParsing
