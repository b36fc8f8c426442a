#include "core/capture/PickedColorFormat.h"

#include <string>

namespace tavrilune {

namespace {

constexpr RawValueTable<PickedColorFormat, 3> kFormatRawValues{{
    {PickedColorFormat::hex, "hex"},
    {PickedColorFormat::rgb, "rgb"},
    {PickedColorFormat::components, "components"},
}};

} // namespace

std::string_view rawValue(PickedColorFormat format) { return rawValueIn(kFormatRawValues, format); }

template <>
std::optional<PickedColorFormat> fromRawValue<PickedColorFormat>(std::string_view raw) {
    return caseWithRawValue(kFormatRawValues, raw);
}

const std::array<PickedColorFormat, 3>& allPickedColorFormats() {
    static constexpr std::array<PickedColorFormat, 3> formats = casesIn(kFormatRawValues);
    return formats;
}

PickedColorFormat next(PickedColorFormat format) {
    switch (format) {
    case PickedColorFormat::hex: return PickedColorFormat::rgb;
    case PickedColorFormat::rgb: return PickedColorFormat::components;
    case PickedColorFormat::components: return PickedColorFormat::hex;
    }
    return PickedColorFormat::hex;
}

JsonValue toJson(PickedColorFormat format) { return Json::rawValueJson(format); }

template <>
PickedColorFormat fromJson<PickedColorFormat>(const JsonValue& value) {
    return Json::readRawValue<PickedColorFormat>(value, "pickedColorFormat");
}

} // namespace tavrilune
