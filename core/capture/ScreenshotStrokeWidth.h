#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "core/support/RawValue.h"

namespace tavrilune {

// The preset stroke widths, on the scale of ScreenshotStyle::strokeWidthNormalized.
enum class ScreenshotStrokeWidth { thin = 1, regular = 2, medium = 3, thick = 4, bold = 5 };

inline constexpr std::array<ScreenshotStrokeWidth, 5> allScreenshotStrokeWidths{
    ScreenshotStrokeWidth::thin, ScreenshotStrokeWidth::regular, ScreenshotStrokeWidth::medium,
    ScreenshotStrokeWidth::thick, ScreenshotStrokeWidth::bold};
inline constexpr ScreenshotStrokeWidth defaultScreenshotStrokeWidth = ScreenshotStrokeWidth::regular;

int rawValue(ScreenshotStrokeWidth width);
template <>
std::optional<ScreenshotStrokeWidth> fromIntegerRawValue<ScreenshotStrokeWidth>(long long raw);
double normalizedWidth(ScreenshotStrokeWidth width);
// "细" to "特粗".
std::string_view title(ScreenshotStrokeWidth width);
// The following and preceding presets; nothing past either end.
std::optional<ScreenshotStrokeWidth> next(ScreenshotStrokeWidth width);
std::optional<ScreenshotStrokeWidth> previous(ScreenshotStrokeWidth width);

} // namespace tavrilune
