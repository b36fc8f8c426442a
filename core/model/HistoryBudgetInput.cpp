#include "core/model/HistoryBudgetInput.h"

#include <optional>
#include <vector>

#include "core/support/Text.h"

namespace tavrilune {

namespace {

const char* describe(HistoryBudgetInputError::Case errorCase) {
    switch (errorCase) {
    case HistoryBudgetInputError::Case::invalidInteger: return "只允许非负整数和正确的本地分组符。";
    case HistoryBudgetInputError::Case::outOfRange: return "数值超出允许范围。";
    case HistoryBudgetInputError::Case::overflow: return "单位换算后数值溢出。";
    }
    return "";
}

std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> groups;
    std::size_t start = 0;
    for (std::size_t found = text.find(separator); found != std::string_view::npos;
         found = text.find(separator, start)) {
        groups.push_back(text.substr(start, found - start));
        start = found + separator.size();
    }
    groups.push_back(text.substr(start));
    return groups;
}

// Grouping is by thousands: a leading group of one to three digits, then groups of
// exactly three. Byte lengths suffice, since any group that is not all ASCII digits is
// refused anyway.
bool isWellGrouped(const std::vector<std::string_view>& groups) {
    if (groups.size() < 2) {
        return false;
    }
    if (groups.front().empty() || groups.front().size() > 3) {
        return false;
    }
    for (std::size_t index = 1; index < groups.size(); ++index) {
        if (groups[index].size() != 3) {
            return false;
        }
    }
    return true;
}

bool isAsciiDigits(std::string_view group) {
    if (group.empty()) {
        return false;
    }
    for (char byte : group) {
        if (byte < '0' || byte > '9') {
            return false;
        }
    }
    return true;
}

} // namespace

HistoryBudgetInputError::HistoryBudgetInputError(Case errorCase)
    : std::runtime_error(describe(errorCase)), case_(errorCase) {}

namespace HistoryBudgetInputParser {

std::int64_t parseUnsignedInteger(std::string_view text, Range range, std::string_view groupingSeparator) {
    const std::string trimmed = Text::trimmed(text);
    if (trimmed.empty()) {
        throw HistoryBudgetInputError::invalidInteger();
    }

    std::vector<std::string_view> groups;
    if (!groupingSeparator.empty() && trimmed.find(groupingSeparator) != std::string::npos) {
        groups = split(trimmed, groupingSeparator);
        if (!isWellGrouped(groups)) {
            throw HistoryBudgetInputError::invalidInteger();
        }
    } else {
        groups.push_back(trimmed);
    }
    for (std::string_view group : groups) {
        if (!isAsciiDigits(group)) {
            throw HistoryBudgetInputError::invalidInteger();
        }
    }

    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t number = 0;
    for (std::string_view group : groups) {
        for (char byte : group) {
            const std::int64_t digit = byte - '0';
            if (number > (kMax - digit) / 10) {
                throw HistoryBudgetInputError::overflow();
            }
            number = number * 10 + digit;
        }
    }

    if (number < range.lowerBound || number > range.upperBound) {
        throw HistoryBudgetInputError::outOfRange();
    }
    return number;
}

std::int64_t scaled(std::int64_t value, std::int64_t factor) {
    if (value < 0 || factor < 1 || value > std::numeric_limits<std::int64_t>::max() / factor) {
        throw HistoryBudgetInputError::overflow();
    }
    return value * factor;
}

} // namespace HistoryBudgetInputParser

} // namespace tavrilune
