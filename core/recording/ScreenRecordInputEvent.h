#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "core/support/Json.h"
#include "core/support/RawValue.h"

namespace tavrilune {

enum class ScreenRecordClickButton { left, right };

std::string_view rawValue(ScreenRecordClickButton button);
template <>
std::optional<ScreenRecordClickButton> fromRawValue<ScreenRecordClickButton>(std::string_view raw);

// The encoded form is the raw text.
JsonValue toJson(ScreenRecordClickButton button);
template <>
ScreenRecordClickButton fromJson<ScreenRecordClickButton>(const JsonValue& value);

enum class ScreenRecordInputEventKind { mouseDown, mouseUp, scroll, keyDown };

inline constexpr std::array<ScreenRecordInputEventKind, 4> allScreenRecordInputEventKinds{
    ScreenRecordInputEventKind::mouseDown, ScreenRecordInputEventKind::mouseUp, ScreenRecordInputEventKind::scroll,
    ScreenRecordInputEventKind::keyDown};

std::string_view rawValue(ScreenRecordInputEventKind kind);
template <>
std::optional<ScreenRecordInputEventKind> fromRawValue<ScreenRecordInputEventKind>(std::string_view raw);

// Positions are normalised to the recorded selection: x from its left edge (0) to its right
// edge (1), y from its top edge (0) down to its bottom edge (1); values outside are kept.

struct ScreenRecordCursorSample {
    double time = 0;
    double x = 0;
    double y = 0;

    // All four edges inclusive; false for a NaN position.
    bool isInsideSelection() const { return 0 <= x && x <= 1 && 0 <= y && y <= 1; }

    friend bool operator==(const ScreenRecordCursorSample&, const ScreenRecordCursorSample&) = default;
};

struct ScreenRecordInputEvent {
    double time = 0;
    ScreenRecordInputEventKind kind = ScreenRecordInputEventKind::mouseDown;
    double x = 0;
    double y = 0;
    // Only for mouseDown and mouseUp.
    std::optional<ScreenRecordClickButton> button;

    bool isInsideSelection() const { return 0 <= x && x <= 1 && 0 <= y && y <= 1; }

    friend bool operator==(const ScreenRecordInputEvent&, const ScreenRecordInputEvent&) = default;
};

} // namespace tavrilune
