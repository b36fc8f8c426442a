#include "core/capture/PickedColorFormat.h"

#include <string>

namespace tavrilune {

std::string_view rawValue(PickedColorFormat format)
{
    switch (format) {
    case PickedColorFormat::hex: return "hex";
    case PickedColorFormat::rgb: return "rgb";
    case PickedColorFormat::components: return "components";
    }
    return "hex";
}

template <>
std::optional<PickedColorFormat> fromRawValue<PickedColorFormat>(std::string_view raw)
{
    for (const PickedColorFormat format : allPickedColorFormats()) {
        if (rawValue(format) == raw)
            return format;
    }
    return std::nullopt;
}

const std::array<PickedColorFormat, 3>& allPickedColorFormats()
{
    static constexpr std::array<PickedColorFormat, 3> formats{
        PickedColorFormat::hex, PickedColorFormat::rgb, PickedColorFormat::components};
    return formats;
}

PickedColorFormat next(PickedColorFormat format)
{
    switch (format) {
    case PickedColorFormat::hex: return PickedColorFormat::rgb;
    case PickedColorFormat::rgb: return PickedColorFormat::components;
    case PickedColorFormat::components: return PickedColorFormat::hex;
    }
    return PickedColorFormat::hex;
}

JsonValue toJson(PickedColorFormat format)
{
    return JsonValue(std::string(rawValue(format)));
}

template <>
PickedColorFormat fromJson<PickedColorFormat>(const JsonValue& value)
{
    const std::string raw = Json::readString(value, "pickedColorFormat");
    const auto format = fromRawValue<PickedColorFormat>(raw);
    if (!format)
        throw JsonDecodingError("pickedColorFormat: unknown format \"" + raw + "\"");
    return *format;
}

} // namespace tavrilune
