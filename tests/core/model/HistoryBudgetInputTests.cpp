#include "core/model/HistoryBudgetInput.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "tests/core/model/ModelTestSupport.h"

namespace tavrilune {
namespace {

using Error = HistoryBudgetInputError::Case;
using BudgetOutcome = std::variant<std::int64_t, Error>;

using testing::kInt64Max;
constexpr HistoryBudgetInputParser::Range kEverything{0, kInt64Max};

BudgetOutcome parse(const std::string& text, HistoryBudgetInputParser::Range range, const std::string& separator) {
    try {
        return HistoryBudgetInputParser::parseUnsignedInteger(text, range, separator);
    } catch (const HistoryBudgetInputError& error) {
        return error.errorCase();
    }
}

std::string describeOutcome(const BudgetOutcome& outcome) {
    if (const auto* value = std::get_if<std::int64_t>(&outcome)) {
        return std::to_string(*value);
    }
    return "error " + std::to_string(static_cast<int>(std::get<Error>(outcome)));
}

struct Case {
    std::string text;
    BudgetOutcome expected;
};

void expectAll(const std::vector<Case>& cases, HistoryBudgetInputParser::Range range, const std::string& separator) {
    for (const Case& c : cases) {
        SCOPED_TRACE("input \"" + c.text + "\" separator \"" + separator + "\"");
        const BudgetOutcome outcome = parse(c.text, range, separator);
        EXPECT_EQ(outcome, c.expected) << "got " << describeOutcome(outcome);
    }
}

// The separator is what the editor passes for the user's locale; tests pin it.
TEST(HistoryBudgetInputParser, CommaGroupingIsOptionalButMustBeByThousands) {
    expectAll(
        {
            {"  1,234  ", 1234},
            {"1234", 1234},
            {"12,345,678", 12345678},
            {"123,456", 123456},
            {"0", 0},
            {"007", 7},
            {"10,000", 10000},
            {"1,00", Error::invalidInteger},
            {"1,23", Error::invalidInteger},
            {"1234,567", Error::invalidInteger},
            {",123", Error::invalidInteger},
            {"1,,234", Error::invalidInteger},
            {"1,234,", Error::invalidInteger},
            {"1,2345", Error::invalidInteger},
            {"1,234,56", Error::invalidInteger},
            {",", Error::invalidInteger},
            {"+5", Error::invalidInteger},
            {"-5", Error::invalidInteger},
            {"5.0", Error::invalidInteger},
            {"1 234", Error::invalidInteger},
            {"\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x93", Error::invalidInteger},   // full-width 123
            {"\xD9\xA1\xD9\xA2", Error::invalidInteger},                       // Arabic-Indic 12
            {"1,\xEF\xBC\x92\xEF\xBC\x93\xEF\xBC\x94", Error::invalidInteger}, // 1,２３４
            {"", Error::invalidInteger},
            {"   ", Error::invalidInteger},
            {"\t\n\r", Error::invalidInteger},
            {"12a", Error::invalidInteger},
            {"9223372036854775807", kInt64Max},
            {"9,223,372,036,854,775,807", kInt64Max},
            {"9223372036854775808", Error::overflow},
            {"99999999999999999999999", Error::overflow},
            {"000000000000000000000000001", 1},
        },
        kEverything, ",");
}

TEST(HistoryBudgetInputParser, TrimsUnicodeBlanksAndNewlinesOnlyAtTheEnds) {
    expectAll(
        {
            {"\t\n 42 \r\n", 42},
            {"\xE3\x80\x80"
             "42"
             "\xC2\xA0",
             42}, // ideographic space, no-break space
            {"\xE2\x80\xA8"
             "42"
             "\xC2\x85",
             42}, // line separator, next line
            {"4 2", Error::invalidInteger},
        },
        kEverything, ",");
}

TEST(HistoryBudgetInputParser, SeparatorIsMatchedAsAnExactString) {
    const std::string narrowNoBreakSpace = "\xE2\x80\xAF";
    const std::string noBreakSpace = "\xC2\xA0";
    expectAll(
        {
            {"1" + narrowNoBreakSpace + "234", 1234},
            {"12" + narrowNoBreakSpace + "345" + narrowNoBreakSpace + "678", 12345678},
            {"1234", 1234},
            {"1" + noBreakSpace + "234", Error::invalidInteger},
            {"1,234", Error::invalidInteger},
            {"1" + narrowNoBreakSpace + "23", Error::invalidInteger},
        },
        kEverything, narrowNoBreakSpace);
    expectAll(
        {
            {"1.234.567", 1234567},
            {"1,234", Error::invalidInteger},
            {"1.23", Error::invalidInteger},
        },
        kEverything, ".");
    expectAll(
        {
            {"1'234", 1234},
            {"1,234", Error::invalidInteger},
        },
        kEverything, "'");
}

TEST(HistoryBudgetInputParser, EmptySeparatorAllowsNoGrouping) {
    expectAll(
        {
            {"1234", 1234},
            {"1,234", Error::invalidInteger},
        },
        kEverything, "");
}

TEST(HistoryBudgetInputParser, MalformedBeforeOverflowBeforeRange) {
    const HistoryBudgetInputParser::Range oneToHundred{1, 100};
    expectAll(
        {
            {"1", 1},
            {"100", 100},
            {"0", Error::outOfRange},
            {"101", Error::outOfRange},
            {"9223372036854775807", Error::outOfRange},
            {"9223372036854775808", Error::overflow},
            {"99999999999999999999x", Error::invalidInteger},
            {"-1", Error::invalidInteger},
        },
        oneToHundred, ",");
}

TEST(HistoryBudgetInputParser, ScaledMultipliesOrReportsOverflow) {
    struct ScaleCase {
        std::int64_t value;
        std::int64_t factor;
        std::optional<std::int64_t> expected;
    };
    const ScaleCase cases[] = {
        {3, 1048576, 3145728},
        {0, 1048576, 0},
        {kInt64Max, 1, kInt64Max},
        {kInt64Max / 2, 2, kInt64Max - 1},
        {kInt64Max / 2 + 1, 2, std::nullopt},
        {kInt64Max, 2, std::nullopt},
        {-1, 1, std::nullopt},
        {1, 0, std::nullopt},
        {1, -1024, std::nullopt},
        {std::numeric_limits<std::int64_t>::min(), -1, std::nullopt},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.value << " by " << c.factor);
        if (c.expected) {
            EXPECT_EQ(HistoryBudgetInputParser::scaled(c.value, c.factor), *c.expected);
            continue;
        }
        try {
            HistoryBudgetInputParser::scaled(c.value, c.factor);
            ADD_FAILURE() << "expected overflow";
        } catch (const HistoryBudgetInputError& error) {
            EXPECT_EQ(error.errorCase(), Error::overflow);
        }
    }
}

TEST(HistoryBudgetInputError, DescribesEachCase) {
    EXPECT_EQ(HistoryBudgetInputError::invalidInteger().description(), "只允许非负整数和正确的本地分组符。");
    EXPECT_EQ(HistoryBudgetInputError::outOfRange().description(), "数值超出允许范围。");
    EXPECT_EQ(HistoryBudgetInputError::overflow().description(), "单位换算后数值溢出。");
}

} // namespace
} // namespace tavrilune
