#pragma once

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavrilune {

// Why a number typed into a budget field was refused.
class HistoryBudgetInputError : public std::runtime_error {
public:
    enum class Case { invalidInteger, outOfRange, overflow };

    explicit HistoryBudgetInputError(Case errorCase);

    static HistoryBudgetInputError invalidInteger() { return HistoryBudgetInputError(Case::invalidInteger); }
    static HistoryBudgetInputError outOfRange() { return HistoryBudgetInputError(Case::outOfRange); }
    static HistoryBudgetInputError overflow() { return HistoryBudgetInputError(Case::overflow); }

    Case errorCase() const { return case_; }
    std::string description() const { return what(); }

    friend bool operator==(const HistoryBudgetInputError& a, const HistoryBudgetInputError& b) {
        return a.case_ == b.case_;
    }

private:
    Case case_;
};

// Reads the numbers typed into the budget editor. Stateless.
namespace HistoryBudgetInputParser {

// An inclusive range of accepted values.
struct Range {
    std::int64_t lowerBound = 0;
    std::int64_t upperBound = std::numeric_limits<std::int64_t>::max();

    friend bool operator==(const Range&, const Range&) = default;
};

// A non-negative decimal integer in ASCII digits, optionally grouped by thousands with
// `groupingSeparator` (matched as an exact string; empty means no grouping). Blanks are
// trimmed from both ends only. Throws HistoryBudgetInputError: invalidInteger for
// malformed text, then overflow above the signed 64-bit range, then outOfRange.
std::int64_t parseUnsignedInteger(std::string_view text, Range range, std::string_view groupingSeparator);

// value × factor; throws overflow for a negative value, a factor below 1 or a product
// that does not fit in a signed 64-bit integer.
std::int64_t scaled(std::int64_t value, std::int64_t factor);

} // namespace HistoryBudgetInputParser

} // namespace tavrilune
