#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/model/ClipboardHistoryLimits.h"

namespace tavrilune {

// A budget text the editor refuses before the budget itself is checked; the
// description, the field's label directly followed by the reason, is the error line.
class BudgetInputError : public std::runtime_error {
public:
    enum class Case { invalid, overflow };

    BudgetInputError(Case errorCase, std::string label);

    Case errorCase() const { return case_; }
    const std::string& label() const { return label_; }
    std::string description() const { return what(); }

private:
    Case case_;
    std::string label_;
};

// The seven texts of the budget editor, each in its field's unit.
struct HistoryBudgetTexts {
    std::string count;     // records
    std::string textItem;  // MiB
    std::string total;     // MiB
    std::string image;     // MiB
    std::string pixels;    // millions of pixels
    std::string disk;      // GiB
    std::string retention; // days; 0 keeps forever

    friend bool operator==(const HistoryBudgetTexts&, const HistoryBudgetTexts&) = default;
};

namespace HistoryBudgetDraft {

// Plain digits, each limit rounded down to its unit and never shown below the field's
// smallest value.
HistoryBudgetTexts texts(const ClipboardHistoryLimits& limits);

// A non-negative integer with optional thousands grouping by `groupingSeparator`.
// Throws BudgetInputError: overflow beyond 64 bits, invalid for anything else.
std::int64_t parseBudgetInt(std::string_view text, std::string_view label, std::string_view groupingSeparator);

// Reads the fields in the order retention, count, text item, all text, image, pixels,
// disk, converting each to stored units before the next is read, so the first field
// that fails names the error; then checks the budget. Throws BudgetInputError or
// ClipboardHistoryLimitsError.
ClipboardHistoryLimits limits(const HistoryBudgetTexts& texts, std::string_view groupingSeparator);

} // namespace HistoryBudgetDraft

} // namespace tavrilune
