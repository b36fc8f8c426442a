#include "core/support/Date.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

struct FormatCase {
    double seconds;
    const char* text;
};

TEST(Iso8601Test, FormatsUtcWholeSecondsRoundingTowardsThePast) {
    const FormatCase cases[] = {
        {0, "1970-01-01T00:00:00Z"},
        {1797045305, "2026-12-12T03:15:05Z"},
        {1709647629.999, "2024-03-05T14:07:09Z"},
        {-0.5, "1969-12-31T23:59:59Z"},
        {-1, "1969-12-31T23:59:59Z"},
        {-86400.25, "1969-12-30T23:59:59Z"},
        {951782400, "2000-02-29T00:00:00Z"},
        {-62135596800, "0001-01-01T00:00:00Z"},
        {253402300799.9, "9999-12-31T23:59:59Z"},
        {Date::distantPast().secondsSince1970, "0000-12-30T00:00:00Z"},
        {Date::distantFuture().secondsSince1970, "4001-01-01T00:00:00Z"},
        // Past four-digit years: a sign and six digits.
        {253402300800, "+010000-01-01T00:00:00Z"},
        {-62167219201, "-000001-12-31T23:59:59Z"},
        // Beyond what six digits hold: held at the ends, never a crash.
        {1e300, "+999999-12-31T23:59:59Z"},
        {std::numeric_limits<double>::infinity(), "+999999-12-31T23:59:59Z"},
        {-std::numeric_limits<double>::infinity(), "-999999-01-01T00:00:00Z"},
        {std::numeric_limits<double>::quiet_NaN(), "1970-01-01T00:00:00Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Iso8601::format(Date::fromSecondsSince1970(c.seconds)), c.text) << c.seconds;
    }
}

struct DateParseCase {
    const char* text;
    std::optional<double> seconds;
};

TEST(Iso8601Test, ParsesInternetDateTimesAndRejectsEverythingElse) {
    constexpr double kMarch5 = 1709647629; // 2024-03-05T14:07:09Z
    const DateParseCase cases[] = {
        {"2024-03-05T14:07:09Z", kMarch5},
        {"2024-03-05t14:07:09z", kMarch5},
        {"2024-03-05T14:07:09.5Z", kMarch5 + 0.5},
        {"2024-03-05T14:07:09,25Z", kMarch5 + 0.25},
        {"2024-03-05T14:07:09.123456789012345678Z", kMarch5 + 0.123456789012345},
        {"2024-03-05T22:07:09+08:00", kMarch5},
        {"2024-03-05T22:07:09+0800", kMarch5},
        {"2024-03-05T22:07:09+08", kMarch5},
        {"2024-03-05T09:37:09-04:30", kMarch5},
        {"2024-03-05T14:07:09-00:00", kMarch5},
        {"2024-03-06T01:07:09.5+11:00", kMarch5 + 0.5},
        {"2000-02-29T00:00:00Z", 951782400},
        {"1969-12-31T23:59:59Z", -1},
        {"0000-12-30T00:00:00Z", Date::distantPast().secondsSince1970},
        {"+010000-01-01T00:00:00Z", 253402300800},
        {"-000001-12-31T23:59:59Z", -62167219201},

        {"", std::nullopt},
        {"garbage", std::nullopt},
        {"2024-03-05", std::nullopt},
        {"2024-03-05T14:07:09", std::nullopt}, // local time of nowhere
        {"2024-03-05 14:07:09Z", std::nullopt},
        {"2024-03-05T14:07Z", std::nullopt},
        {"2024-3-05T14:07:09Z", std::nullopt},
        {"24-03-05T14:07:09Z", std::nullopt},
        {"+2024-03-05T14:07:09Z", std::nullopt},
        {"20240305T140709Z", std::nullopt},
        {"2024-00-05T14:07:09Z", std::nullopt},
        {"2024-13-05T14:07:09Z", std::nullopt},
        {"2024-03-00T14:07:09Z", std::nullopt},
        {"2024-04-31T14:07:09Z", std::nullopt},
        {"2023-02-29T00:00:00Z", std::nullopt},
        {"1900-02-29T00:00:00Z", std::nullopt},
        {"2024-03-05T24:00:00Z", std::nullopt},
        {"2024-03-05T14:60:09Z", std::nullopt},
        {"2024-03-05T14:07:60Z", std::nullopt},
        {"2024-03-05T14:07:09.Z", std::nullopt},
        {"2024-03-05T14:07:09+24:00", std::nullopt},
        {"2024-03-05T14:07:09+08:60", std::nullopt},
        {"2024-03-05T14:07:09+8:00", std::nullopt},
        {"2024-03-05T14:07:09+08:0", std::nullopt},
        {"2024-03-05T14:07:09Z ", std::nullopt},
        {" 2024-03-05T14:07:09Z", std::nullopt},
        {"2024-03-05T14:07:09ZZ", std::nullopt},
        {"2024-03-05T14:07:09+08:00x", std::nullopt},
        {"２０２４-03-05T14:07:09Z", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::string text = c.text;
        const auto parsed = Iso8601::parse(text);
        if (!c.seconds) {
            EXPECT_FALSE(parsed) << text;
            continue;
        }
        ASSERT_TRUE(parsed) << text;
        EXPECT_DOUBLE_EQ(parsed->secondsSince1970, *c.seconds) << text;
    }
}

TEST(Iso8601Test, RejectsTrailingNulByte) {
    using namespace std::string_view_literals;
    EXPECT_FALSE(Iso8601::parse("2024-03-05T14:07:09Z\0"sv));
    EXPECT_FALSE(Iso8601::parse("2024-03-05T14:07\0:09Z"sv));
}

TEST(Iso8601Test, ReadsBackWhatItWritesToTheWholeSecond) {
    for (const double seconds : {0.0, -0.5, 1797045305.75, -62167219201.0, 253402300800.5, 1e13, -1e13,
                                 Date::distantPast().secondsSince1970, Date::distantFuture().secondsSince1970}) {
        const auto parsed = Iso8601::parse(Iso8601::format(Date::fromSecondsSince1970(seconds)));
        ASSERT_TRUE(parsed) << seconds;
        EXPECT_EQ(parsed->secondsSince1970, std::floor(seconds)) << seconds;
    }
}

} // namespace
} // namespace tavrilune
