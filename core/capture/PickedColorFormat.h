#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "core/support/Json.h"
#include "core/support/RawValue.h"

namespace tavrilune {

// The text form of a colour picked from the screen; the user cycles through them.
enum class PickedColorFormat { hex, rgb, components };

std::string_view rawValue(PickedColorFormat format);
template <>
std::optional<PickedColorFormat> fromRawValue<PickedColorFormat>(std::string_view raw);
const std::array<PickedColorFormat, 3>& allPickedColorFormats();

// The format after this one, wrapping round: hex, rgb, components, hex.
PickedColorFormat next(PickedColorFormat format);

// The JSON form is the raw value; any other string throws JsonDecodingError.
JsonValue toJson(PickedColorFormat format);
template <>
PickedColorFormat fromJson<PickedColorFormat>(const JsonValue& value);

} // namespace tavrilune
