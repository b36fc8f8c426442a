#include "core/recording/ScreenRecordInputEvent.h"

#include <string>

#include <fmt/format.h>

namespace tavrilune {

std::string_view rawValue(ScreenRecordClickButton button)
{
    return button == ScreenRecordClickButton::right ? "right" : "left";
}

template <>
std::optional<ScreenRecordClickButton> fromRawValue<ScreenRecordClickButton>(std::string_view raw)
{
    if (raw == "left") return ScreenRecordClickButton::left;
    if (raw == "right") return ScreenRecordClickButton::right;
    return std::nullopt;
}

JsonValue toJson(ScreenRecordClickButton button) { return JsonValue(std::string(rawValue(button))); }

template <>
ScreenRecordClickButton fromJson<ScreenRecordClickButton>(const JsonValue& value)
{
    const std::string raw = Json::readString(value, "button");
    const auto button = fromRawValue<ScreenRecordClickButton>(raw);
    if (!button) throw JsonDecodingError(fmt::format("button: unknown value \"{}\"", raw));
    return *button;
}

std::string_view rawValue(ScreenRecordInputEventKind kind)
{
    switch (kind) {
    case ScreenRecordInputEventKind::mouseDown: return "mouseDown";
    case ScreenRecordInputEventKind::mouseUp: return "mouseUp";
    case ScreenRecordInputEventKind::scroll: return "scroll";
    case ScreenRecordInputEventKind::keyDown: return "keyDown";
    }
    return "mouseDown";
}

template <>
std::optional<ScreenRecordInputEventKind> fromRawValue<ScreenRecordInputEventKind>(std::string_view raw)
{
    for (const auto kind : allScreenRecordInputEventKinds) {
        if (rawValue(kind) == raw) return kind;
    }
    return std::nullopt;
}

} // namespace tavrilune
