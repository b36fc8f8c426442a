// The settings kit's number fields: a committed draft always yields a value in the
// range, steps stay in it, and the budget field's texts agree with its parser: a valid
// text normalises to plain digits of the same number, and a step lands on a valid text.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "core/theme/SettingsNumberEntry.h"
#include "fuzz/support/FuzzInput.h"

using namespace tavrilune;
using tavrilune::fuzz::FuzzInput;
using tavrilune::fuzz::require;

namespace {

bool contains(SettingsNumberRange range, std::int64_t number) {
    return range.lowerBound <= number && number <= range.upperBound;
}

void budgetEntry(const std::string& text, SettingsNumberRange range, const std::string& separator) {
    const std::optional<std::int64_t> parsed = SettingsBudgetEntry::parsed(text, range, separator);
    const std::string normalized = SettingsBudgetEntry::normalizedText(text, range, separator);
    SettingsBudgetEntry::hint(range);
    if (!parsed) {
        require(normalized == text, "an invalid budget text stays as typed");
        require(SettingsBudgetEntry::appearingText(text, range, separator) == std::to_string(range.lowerBound),
                "an invalid budget text gives way to the lower bound");
        return;
    }
    require(contains(range, *parsed), "a parsed budget is in range");
    require(normalized == std::to_string(*parsed), "a valid budget text normalises to its plain digits");
    for (const StepDirection direction : {StepDirection::decrement, StepDirection::increment}) {
        const std::optional<std::string> stepped = SettingsBudgetEntry::steppedText(text, direction, range, separator);
        require(stepped.has_value() == SettingsBudgetEntry::canStep(text, direction, range, separator),
                "a stepper acts exactly when it can");
        if (stepped) {
            require(SettingsBudgetEntry::parsed(*stepped, range, "").has_value(), "a step gives plain digits in range");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const auto first = static_cast<std::int64_t>(input.integer());
    const auto second = static_cast<std::int64_t>(input.integer());
    const SettingsNumberRange range{std::min(first, second), std::max(first, second)};
    const std::int64_t value =
        std::clamp(static_cast<std::int64_t>(input.integer()), range.lowerBound, range.upperBound);
    const auto step = static_cast<std::int64_t>(input.integer());
    const std::string separator = input.text();
    const std::string text = input.restText();
    require(contains(range, SettingsNumericEntry::committedValue(text, value, range)), "a committed draft is in range");
    for (const StepDirection direction : {StepDirection::decrement, StepDirection::increment}) {
        require(contains(range, SettingsNumericEntry::stepped(value, step, direction, range)), "a step stays in range");
    }

    // Budgets are counts: their ranges never reach below 0.
    const SettingsNumberRange budgetRange{std::max<std::int64_t>(0, range.lowerBound),
                                          std::max<std::int64_t>(0, range.upperBound)};
    budgetEntry(text, budgetRange, separator);
    return 0;
}