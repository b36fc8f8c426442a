#include "core/support/RawValue.h"

#include <array>
#include <string>

#include <gtest/gtest.h>

#include "core/support/Json.h"

namespace tavrilune {
namespace {

// `unlisted` stands for a value only a cast could make: the table does not name it.
enum class Shade { light, dark, unlisted };

constexpr RawValueTable<Shade, 2> kShadeRawValues{{
    {Shade::light, "light"},
    {Shade::dark, "dark"},
}};

std::string_view rawValue(Shade shade) { return rawValueIn(kShadeRawValues, shade); }

} // namespace

template <>
std::optional<Shade> fromRawValue<Shade>(std::string_view raw) {
    return caseWithRawValue(kShadeRawValues, raw);
}

namespace {

TEST(RawValueTest, TableGivesRawValuesCasesAndTheirOrder) {
    static_assert(casesIn(kShadeRawValues) == std::array{Shade::light, Shade::dark});
    EXPECT_EQ(rawValue(Shade::dark), "dark");
    EXPECT_EQ(rawValue(Shade::unlisted), "light");
    EXPECT_EQ(fromRawValue<Shade>("light"), Shade::light);
    EXPECT_EQ(fromRawValue<Shade>("dark"), Shade::dark);
    for (const std::string_view unknown : {"Dark", "dark ", "", "unlisted"}) {
        EXPECT_EQ(fromRawValue<Shade>(unknown), std::nullopt) << unknown;
    }
}

TEST(RawValueTest, JsonHoldsTheRawStringAndRefusesAnythingElse) {
    EXPECT_EQ(Json::rawValueJson(Shade::dark), JsonValue("dark"));
    EXPECT_EQ(Json::readRawValue<Shade>(JsonValue("dark"), "shade"), Shade::dark);
    try {
        Json::readRawValue<Shade>(JsonValue("Dark"), "shade");
        FAIL() << "an unknown raw value was read";
    } catch (const JsonDecodingError& error) {
        EXPECT_EQ(std::string(error.what()), "shade: unknown raw value \"Dark\"");
    }
    EXPECT_THROW(Json::readRawValue<Shade>(JsonValue(1), "shade"), JsonDecodingError);
    EXPECT_THROW(Json::readRawValue<Shade>(JsonValue(), "shade"), JsonDecodingError);
}

} // namespace
} // namespace tavrilune
