#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/theme/ThemeColor.h"

// The eight folder colours. Every view that shows a folder's colour (cards, stripes,
// borders and rails, tiles, the folder editor) takes it from here.
namespace tavrilune::ClipboardGroupColors {

// Opaque sRGB, in palette order.
const std::array<ThemeColor, 8>& all();
// "蓝", "橙", "绿", "紫", "粉", "青", "黄", "灰", index for index.
const std::array<std::string_view, 8>& names();

// The colour of a stored index: its low three bits pick the entry, so 8 is colour 0 and
// -1 colour 7.
const ThemeColor& color(std::int64_t colorIndex);

} // namespace tavrilune::ClipboardGroupColors
