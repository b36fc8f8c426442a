#include "core/recording/ScreenRecordInputEvent.h"

namespace tavrilune {

namespace {

constexpr RawValueTable<ScreenRecordClickButton, 2> kButtonRawValues{{
    {ScreenRecordClickButton::left, "left"},
    {ScreenRecordClickButton::right, "right"},
}};

constexpr RawValueTable<ScreenRecordInputEventKind, 4> kKindRawValues{{
    {ScreenRecordInputEventKind::mouseDown, "mouseDown"},
    {ScreenRecordInputEventKind::mouseUp, "mouseUp"},
    {ScreenRecordInputEventKind::scroll, "scroll"},
    {ScreenRecordInputEventKind::keyDown, "keyDown"},
}};
static_assert(casesIn(kKindRawValues) == allScreenRecordInputEventKinds);

} // namespace

std::string_view rawValue(ScreenRecordClickButton button) { return rawValueIn(kButtonRawValues, button); }

template <>
std::optional<ScreenRecordClickButton> fromRawValue<ScreenRecordClickButton>(std::string_view raw) {
    return caseWithRawValue(kButtonRawValues, raw);
}

JsonValue toJson(ScreenRecordClickButton button) { return Json::rawValueJson(button); }

template <>
ScreenRecordClickButton fromJson<ScreenRecordClickButton>(const JsonValue& value) {
    return Json::readRawValue<ScreenRecordClickButton>(value, "button");
}

std::string_view rawValue(ScreenRecordInputEventKind kind) { return rawValueIn(kKindRawValues, kind); }

template <>
std::optional<ScreenRecordInputEventKind> fromRawValue<ScreenRecordInputEventKind>(std::string_view raw) {
    return caseWithRawValue(kKindRawValues, raw);
}

} // namespace tavrilune
