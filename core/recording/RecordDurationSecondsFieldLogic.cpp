#include "core/recording/RecordDurationSecondsFieldLogic.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

#include <fmt/format.h>

#include "core/recording/ScreenRecordSettings.h"
#include "core/support/SaturatingMath.h"
#include "core/support/Text.h"

namespace tavrilune::RecordDurationSecondsFieldLogic {

namespace {

constexpr double kLower = ScreenRecordSettings::durationRange.lowerBound;
constexpr double kUpper = ScreenRecordSettings::durationRange.upperBound;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t digitRun(std::string_view text, std::size_t from) {
    std::size_t end = from;
    while (end < text.size() && isDigit(text[end])) {
        ++end;
    }
    return end - from;
}

// An optional single sign, then ASCII digits only; nothing on overflow of 64 bits.
std::optional<std::int64_t> parseWholeNumber(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        text.remove_prefix(1);
    }
    if (text.empty() || digitRun(text, 0) != text.size()) {
        return std::nullopt;
    }
    // Parsing the digits with their sign keeps the most negative value in range.
    const std::string signedDigits = (negative ? "-" : "") + std::string(text);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(signedDigits.data(), signedDigits.data() + signedDigits.size(), value);
    if (error != std::errc() || end != signedDigits.data() + signedDigits.size()) {
        return std::nullopt;
    }
    return value;
}

// Sign, digits, an optional fraction and an optional exponent, with at least one digit
// before the exponent: "12.", ".5" and "1e3" are numbers, "." and "e3" are not.
bool isDecimalNumber(std::string_view text) {
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        ++at;
    }
    std::size_t mantissaDigits = digitRun(text, at);
    at += mantissaDigits;
    if (at < text.size() && text[at] == '.') {
        ++at;
        const std::size_t fraction = digitRun(text, at);
        mantissaDigits += fraction;
        at += fraction;
    }
    if (mantissaDigits == 0) {
        return false;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            ++at;
        }
        const std::size_t exponent = digitRun(text, at);
        if (exponent == 0) {
            return false;
        }
        at += exponent;
    }
    return at == text.size();
}

// The text as a finite double, read the same way in every locale.
std::optional<double> parseDecimal(std::string_view text) {
    if (!isDecimalNumber(text)) {
        return std::nullopt;
    }
    // from_chars takes a minus sign but no plus.
    if (text.front() == '+') {
        text.remove_prefix(1);
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Out of double's range either way: a wider type tells a value too small to hold
        // (which reads as 0) from one too large (refused below as not finite).
        long double wide = 0;
        if (std::from_chars(text.data(), text.data() + text.size(), wide).ec != std::errc()) {
            return std::nullopt;
        }
        value = static_cast<double>(wide);
    } else if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

double clamped(double value) {
    if (value <= kLower) {
        return kLower;
    }
    return value > kUpper ? kUpper : value;
}

} // namespace

std::string label(double seconds) {
    if (!(seconds > kLower)) {
        return "1";
    }
    return fmt::format("{}", SaturatingMath::rounded(std::min(seconds, kUpper)));
}

std::optional<double> applyDraftIfValid(std::string_view draft, double bound) {
    const std::string text = Text::trimmed(draft);
    const auto whole = parseWholeNumber(text);
    if (!whole) {
        return std::nullopt;
    }
    const double value = clamped(static_cast<double>(*whole));
    if (value == bound) {
        return std::nullopt;
    }
    return value;
}

Commit commit(std::string_view draft, double bound) {
    const auto parsed = parseDecimal(Text::trimmed(draft));
    if (!parsed) {
        return Commit{std::nullopt, label(bound)};
    }
    const double value = clamped(std::round(*parsed));
    return Commit{value, label(value)};
}

std::string draftAfterBoundChange(std::string_view draft, bool isFocused, double value) {
    if (isFocused) {
        const auto whole = parseWholeNumber(draft);
        if (whole && *whole == SaturatingMath::rounded(value)) {
            return std::string(draft);
        }
    }
    return label(value);
}

} // namespace tavrilune::RecordDurationSecondsFieldLogic
