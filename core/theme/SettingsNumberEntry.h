#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/model/HistoryBudgetInput.h"

// What the two number fields of the settings kit do with their text. The numeric
// control edits a draft and turns it into a clamped value only when it is committed;
// the budget field checks the caller's text with the budget parser and never clamps.
namespace tavrilune {

// An inclusive range of values; callers keep the lower bound at or below the upper.
using SettingsNumberRange = HistoryBudgetInputParser::Range;

enum class StepDirection { decrement, increment };

namespace SettingsNumericEntry {

// The decimal text of a value, as the field shows it.
std::string text(std::int64_t value);

// The value a committed draft gives. Only the characters that Unicode counts as
// numeric are kept (signs, separators, blanks and letters drop out); what remains
// must be ASCII digits within the signed 64-bit range, else the value stays as it
// was. The result is clamped into the range but never rounded to a step.
std::int64_t committedValue(std::string_view draft, std::int64_t value, SettingsNumberRange range);

// One step down or up, held at the bounds (and at the ends of the 64-bit range).
std::int64_t stepped(std::int64_t value, std::int64_t step, StepDirection direction, SettingsNumberRange range);

} // namespace SettingsNumericEntry

namespace SettingsBudgetEntry {

// The number the text denotes in the range, or none when the parser refuses it for
// any reason. `groupingSeparator` is the locale's, "," when the locale has none.
std::optional<std::int64_t> parsed(std::string_view text, SettingsNumberRange range,
                                   std::string_view groupingSeparator);

// "请输入 1–100000 的整数": the bounds in plain digits around an en dash.
std::string hint(SettingsNumberRange range);

// The text a field shows when it comes on screen: an invalid text gives way to the
// lower bound.
std::string appearingText(std::string_view text, SettingsNumberRange range, std::string_view groupingSeparator);

// The text after Return or loss of focus: a valid text in plain digits (trimmed,
// separators and leading zeros gone); an invalid one as typed.
std::string normalizedText(std::string_view text, SettingsNumberRange range, std::string_view groupingSeparator);

// Whether a stepper button can act: only on a valid number that is not at that bound.
bool canStep(std::string_view text, StepDirection direction, SettingsNumberRange range,
             std::string_view groupingSeparator);

// The text one step away, or none when the button cannot act.
std::optional<std::string> steppedText(std::string_view text, StepDirection direction, SettingsNumberRange range,
                                       std::string_view groupingSeparator);

} // namespace SettingsBudgetEntry
} // namespace tavrilune
