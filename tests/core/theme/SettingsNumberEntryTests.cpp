#include "core/theme/SettingsNumberEntry.h"

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

using SettingsNumericEntry::committedValue;
using SettingsNumericEntry::stepped;

constexpr SettingsNumberRange kPercent{0, 200};
constexpr SettingsNumberRange kBudget{1, 100000};

struct DraftCase {
    const char* draft;
    std::int64_t expected;
};

TEST(SettingsNumericEntryTests, CommitKeepsNumericCharactersThenReadsAsciiDigitsAndClamps) {
    const std::int64_t value = 12;
    const DraftCase cases[] = {
        {"1,50", 150},
        {"12.7", 127},
        {"-20", 20}, // the sign is not numeric, so it drops out
        {" 4 2 ", 42},
        {"500", 200},
        {"00", 0},
        {"abc", value},
        {"", value},
        {"三十", value},                 // numeric ideographs survive the filter, then fail as ASCII
        {"٤٢", value},                   // Arabic-Indic digits
        {"４２", value},                 // full-width digits
        {"1½", value},                   // a vulgar fraction is numeric too
        {"1\u20DD", value},              // a digit with a combining mark is not a plain digit
        {"99999999999999999999", value}, // beyond 64 bits
        {"9223372036854775807", 200},    // the largest 64-bit value, clamped
    };
    for (const DraftCase& c : cases) {
        EXPECT_EQ(committedValue(c.draft, value, kPercent), c.expected) << c.draft;
    }
}

TEST(SettingsNumericEntryTests, CommitClampsBelowTheLowerBoundButNeverRoundsToTheStep) {
    EXPECT_EQ(committedValue("3", 50, {10, 100}), 10);
    EXPECT_EQ(committedValue("42", 50, {0, 100}), 42);
}

TEST(SettingsNumericEntryTests, StepsStopAtTheBoundsAndAtTheEndsOfTheIntegerRange) {
    const SettingsNumberRange range{0, 100};
    EXPECT_EQ(stepped(42, 5, StepDirection::increment, range), 47);
    EXPECT_EQ(stepped(98, 5, StepDirection::increment, range), 100);
    EXPECT_EQ(stepped(3, 5, StepDirection::decrement, range), 0);
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(stepped(max - 1, 10, StepDirection::increment, {0, max}), max);
    EXPECT_EQ(stepped(min + 1, 10, StepDirection::decrement, {min, 0}), min);
    // A negative step, which a view may set, moves the other way and stops there too.
    EXPECT_EQ(stepped(98, -5, StepDirection::decrement, range), 100);
    EXPECT_EQ(stepped(3, -5, StepDirection::increment, range), 0);
}

TEST(SettingsBudgetEntryTests, ValidTextIsAGroupedOrPlainNumberInsideTheRange) {
    using SettingsBudgetEntry::parsed;
    EXPECT_EQ(parsed("10,000", kBudget, ","), 10000);
    EXPECT_EQ(parsed("  42 ", kBudget, ","), 42);
    EXPECT_EQ(parsed("100000", kBudget, ","), 100000);
    for (const char* invalid : {"1,00", "10000,000", "0", "100001", "+5", "-5", "5.0", "", "１０"}) {
        EXPECT_EQ(parsed(invalid, kBudget, ","), std::nullopt) << invalid;
    }
    // Under a locale grouping with a full stop, a comma is no separator.
    EXPECT_EQ(parsed("10,000", kBudget, "."), std::nullopt);
    EXPECT_EQ(parsed("10.000", kBudget, "."), 10000);
}

TEST(SettingsBudgetEntryTests, HintGivesTheBoundsInPlainDigitsAroundAnEnDash) {
    EXPECT_EQ(SettingsBudgetEntry::hint(kBudget), "请输入 1–100000 的整数");
    EXPECT_EQ(SettingsBudgetEntry::hint({1, 100}), "请输入 1–100 的整数");
}

TEST(SettingsBudgetEntryTests, OnlyInvalidTextIsReplacedWhenTheFieldAppears) {
    EXPECT_EQ(SettingsBudgetEntry::appearingText("", kBudget, ","), "1");
    EXPECT_EQ(SettingsBudgetEntry::appearingText("0", kBudget, ","), "1");
    EXPECT_EQ(SettingsBudgetEntry::appearingText("10,000", kBudget, ","), "10,000");
}

TEST(SettingsBudgetEntryTests, NormalisingRewritesValidTextAndNeverClamps) {
    EXPECT_EQ(SettingsBudgetEntry::normalizedText(" 010,000 ", kBudget, ","), "10000");
    EXPECT_EQ(SettingsBudgetEntry::normalizedText("42 ", kBudget, ","), "42");
    EXPECT_EQ(SettingsBudgetEntry::normalizedText("200000", kBudget, ","), "200000");
    EXPECT_EQ(SettingsBudgetEntry::normalizedText("1,00", kBudget, ","), "1,00");
}

TEST(SettingsBudgetEntryTests, SteppingWorksOnlyOnValidTextAwayFromTheBound) {
    using SettingsBudgetEntry::steppedText;
    EXPECT_EQ(steppedText("2", StepDirection::decrement, kBudget, ","), "1");
    EXPECT_EQ(steppedText("1", StepDirection::decrement, kBudget, ","), std::nullopt);
    EXPECT_EQ(steppedText("100000", StepDirection::increment, kBudget, ","), std::nullopt);
    EXPECT_EQ(steppedText("9,999", StepDirection::increment, kBudget, ","), "10000");
    EXPECT_EQ(steppedText("0", StepDirection::increment, kBudget, ","), std::nullopt);
    EXPECT_FALSE(SettingsBudgetEntry::canStep("abc", StepDirection::increment, kBudget, ","));
}

} // namespace
} // namespace tavrilune
