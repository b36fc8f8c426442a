#include "core/theme/SettingsNumberEntry.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include <fmt/format.h>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace tavrilune {

namespace {

std::int64_t clamped(std::int64_t value, SettingsNumberRange range) {
    // Written out rather than std::clamp, which is undefined for an inverted range.
    return std::min(std::max(value, range.lowerBound), range.upperBound);
}

bool isNumeric(UChar32 codePoint) { return u_getIntPropertyValue(codePoint, UCHAR_NUMERIC_TYPE) != U_NT_NONE; }

// The user-perceived characters of `text` whose first code point is numeric, in
// order. A digit carrying a combining mark stays whole, so it cannot pass for a
// plain ASCII digit afterwards.
std::string numericCharacters(std::string_view text) {
    const icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    std::string kept;
    if (U_FAILURE(status)) {
        return kept;
    }
    characters->setText(unicode);
    for (int32_t start = characters->first(), end = characters->next(); end != icu::BreakIterator::DONE;
         start = end, end = characters->next()) {
        if (!isNumeric(unicode.char32At(start))) {
            continue;
        }
        unicode.tempSubStringBetween(start, end).toUTF8String(kept);
    }
    return kept;
}

std::optional<std::int64_t> asciiInteger(std::string_view digits) {
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

namespace SettingsNumericEntry {

std::string text(std::int64_t value) { return fmt::format("{}", value); }

std::int64_t committedValue(std::string_view draft, std::int64_t value, SettingsNumberRange range) {
    const std::optional<std::int64_t> typed = asciiInteger(numericCharacters(draft));
    if (!typed) {
        return value;
    }
    return clamped(*typed, range);
}

std::int64_t stepped(std::int64_t value, std::int64_t step, StepDirection direction, SettingsNumberRange range) {
    std::int64_t next = 0;
    const bool overflowed = direction == StepDirection::increment ? __builtin_add_overflow(value, step, &next)
                                                                  : __builtin_sub_overflow(value, step, &next);
    if (overflowed) {
        // Past the end of the 64-bit range is certainly past the bound on that side.
        const bool upward = (direction == StepDirection::increment) == (step > 0);
        return upward ? range.upperBound : range.lowerBound;
    }
    // Both bounds hold: a negative step moves the other way.
    return clamped(next, range);
}

} // namespace SettingsNumericEntry

namespace SettingsBudgetEntry {

std::optional<std::int64_t> parsed(std::string_view text, SettingsNumberRange range,
                                   std::string_view groupingSeparator) {
    try {
        return HistoryBudgetInputParser::parseUnsignedInteger(text, range, groupingSeparator);
    } catch (const HistoryBudgetInputError&) {
        return std::nullopt;
    }
}

std::string hint(SettingsNumberRange range) {
    return fmt::format("请输入 {}–{} 的整数", range.lowerBound, range.upperBound);
}

std::string appearingText(std::string_view text, SettingsNumberRange range, std::string_view groupingSeparator) {
    if (parsed(text, range, groupingSeparator)) {
        return std::string(text);
    }
    return SettingsNumericEntry::text(range.lowerBound);
}

std::string normalizedText(std::string_view text, SettingsNumberRange range, std::string_view groupingSeparator) {
    const std::optional<std::int64_t> number = parsed(text, range, groupingSeparator);
    return number ? SettingsNumericEntry::text(*number) : std::string(text);
}

bool canStep(std::string_view text, StepDirection direction, SettingsNumberRange range,
             std::string_view groupingSeparator) {
    const std::optional<std::int64_t> number = parsed(text, range, groupingSeparator);
    if (!number) {
        return false;
    }
    return direction == StepDirection::increment ? *number < range.upperBound : *number > range.lowerBound;
}

std::optional<std::string> steppedText(std::string_view text, StepDirection direction, SettingsNumberRange range,
                                       std::string_view groupingSeparator) {
    if (!canStep(text, direction, range, groupingSeparator)) {
        return std::nullopt;
    }
    // A valid number lies strictly inside the bound it moves toward, so ±1 cannot overflow.
    const std::int64_t number = *parsed(text, range, groupingSeparator);
    return SettingsNumericEntry::text(direction == StepDirection::increment ? number + 1 : number - 1);
}

} // namespace SettingsBudgetEntry
} // namespace tavrilune
