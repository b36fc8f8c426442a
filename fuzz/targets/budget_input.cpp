// The budget editor's number parser: any text in any range, with any grouping
// separator, is a number within the range or a HistoryBudgetInputError; a number it
// reads is read again from its plain digits, and scaling either fits or overflows.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "core/model/HistoryBudgetInput.h"
#include "fuzz/support/FuzzInput.h"

using namespace tavrilune;
using tavrilune::fuzz::FuzzInput;
using tavrilune::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const auto first = static_cast<std::int64_t>(input.integer());
    const auto second = static_cast<std::int64_t>(input.integer());
    const HistoryBudgetInputParser::Range range{std::min(first, second), std::max(first, second)};
    const auto factor = static_cast<std::int64_t>(input.integer());
    const std::string separator = input.text();
    const std::string text = input.restText();

    std::optional<std::int64_t> number;
    try {
        number = HistoryBudgetInputParser::parseUnsignedInteger(text, range, separator);
    } catch (const HistoryBudgetInputError&) {
        return 0;
    }
    require(*number >= 0 && range.lowerBound <= *number && *number <= range.upperBound,
            "a parsed budget is a non-negative number within the range");
    require(HistoryBudgetInputParser::parseUnsignedInteger(std::to_string(*number), range, "") == *number,
            "a parsed budget reads back from its digits");
    try {
        const std::int64_t product = HistoryBudgetInputParser::scaled(*number, factor);
        require(factor >= 1 && product / factor == *number, "a scaled budget is the exact product");
    } catch (const HistoryBudgetInputError& error) {
        require(error.errorCase() == HistoryBudgetInputError::Case::overflow, "scaling only ever overflows");
    }
    return 0;
}
