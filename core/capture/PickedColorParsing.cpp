#include "core/capture/PickedColorParsing.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "core/support/Text.h"

namespace tavrilune::PickedColorParsing {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The pieces between commas, empty ones dropped, each trimmed; a blank piece stays (and
// fails as a channel), so "1, , 2" is no colour where "1,,2" is.
std::vector<std::string> pieces(std::string_view text) {
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        if (comma > start) {
            result.push_back(Text::trimmed(text.substr(start, comma - start)));
        }
        start = comma + 1;
    }
    return result;
}

// A whole decimal number with an optional sign; infinities and NaN are not numbers here.
std::optional<double> number(std::string_view text) {
    if (startsWith(text, "+")) {
        text.remove_prefix(1);
        if (startsWith(text, "+") || startsWith(text, "-")) {
            return std::nullopt;
        }
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Rounded half away from zero and clamped before any conversion, so that a huge value
// cannot overflow the integer.
std::int64_t channelValue(double value) { return static_cast<std::int64_t>(std::clamp(std::round(value), 0.0, 255.0)); }

std::optional<std::int64_t> parseChannel(std::string_view piece) {
    if (piece.ends_with('%')) {
        if (const std::optional<double> percent = number(piece.substr(0, piece.size() - 1))) {
            return channelValue(*percent / 100 * 255);
        }
    }
    if (const std::optional<double> value = number(piece)) {
        return channelValue(*value);
    }
    return std::nullopt;
}

std::optional<PickedColor> colorOf(const std::vector<std::string>& channels) {
    const std::optional<std::int64_t> r = parseChannel(channels[0]);
    const std::optional<std::int64_t> g = parseChannel(channels[1]);
    const std::optional<std::int64_t> b = parseChannel(channels[2]);
    if (!r || !g || !b) {
        return std::nullopt;
    }
    return PickedColor(*r, *g, *b);
}

std::optional<PickedColor> parseHex(std::string_view text) {
    if (startsWith(text, "#")) {
        text.remove_prefix(1);
    } else if (startsWith(text, "0x") || startsWith(text, "0X")) {
        text.remove_prefix(2);
    } else {
        return std::nullopt;
    }
    std::vector<int> digits;
    for (const char c : text) {
        const std::optional<int> digit = Text::hexDigitValue(c);
        if (!digit) {
            return std::nullopt;
        }
        digits.push_back(*digit);
    }
    if (digits.size() == 3) {
        return PickedColor(digits[0] * 17, digits[1] * 17, digits[2] * 17);
    }
    if (digits.size() == 6 || digits.size() == 8) {
        return PickedColor(digits[0] * 16 + digits[1], digits[2] * 16 + digits[3], digits[4] * 16 + digits[5]);
    }
    return std::nullopt;
}

// "rgb…(r, g, b…)" in any letter case; an alpha after the third channel is ignored.
std::optional<PickedColor> parseRGBFunction(std::string_view text) {
    if (text.size() < 3 || Text::lowercased(text.substr(0, 3)) != "rgb") {
        return std::nullopt;
    }
    const std::size_t open = text.find('(');
    const std::size_t close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
        return std::nullopt;
    }
    const std::vector<std::string> channels = pieces(text.substr(open + 1, close - open - 1));
    if (channels.size() < 3) {
        return std::nullopt;
    }
    return colorOf(channels);
}

std::optional<PickedColor> parseComponents(std::string_view text) {
    const std::vector<std::string> channels = pieces(text);
    if (channels.size() != 3) {
        return std::nullopt;
    }
    return colorOf(channels);
}

double linearised(std::int64_t channel) {
    const double c = static_cast<double>(channel) / 255;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

std::optional<PickedColor> parse(std::string_view text) {
    const std::string trimmed = Text::trimmed(text);
    // Bytes bound characters from above, so a short text needs no counting.
    if (trimmed.empty() ||
        (trimmed.size() > maximumCharacterCount && Text::graphemeCount(trimmed) > maximumCharacterCount)) {
        return std::nullopt;
    }
    if (std::optional<PickedColor> color = parseHex(trimmed)) {
        return color;
    }
    if (std::optional<PickedColor> color = parseRGBFunction(trimmed)) {
        return color;
    }
    return parseComponents(trimmed);
}

double relativeLuminance(const PickedColor& color) {
    return 0.2126 * linearised(color.r) + 0.7152 * linearised(color.g) + 0.0722 * linearised(color.b);
}

bool prefersDarkForeground(const PickedColor& color) { return relativeLuminance(color) > 0.55; }

} // namespace tavrilune::PickedColorParsing
