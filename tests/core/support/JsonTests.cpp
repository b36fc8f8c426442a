#include "core/support/Json.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/support/Uuid.h"

namespace tavrilune {
namespace {

using ::testing::HasSubstr;

TEST(JsonWrite, SortsKeysByUtf8BytesAtEveryLevel) {
    JsonValue inner = JsonValue::object();
    inner["z"] = 1;
    inner["A"] = JsonValue::array({JsonValue{{"y", 1}, {"x", 2}}});
    JsonValue document = JsonValue::object();
    document["é"] = true;
    document["a"] = inner;
    document["B"] = nullptr;
    document["aa"] = "";

    EXPECT_EQ(Json::write(document), R"({"B":null,"a":{"A":[{"x":2,"y":1}],"z":1},"aa":"","é":true})");
}

TEST(JsonWrite, OrderedObjectsKeepTheirKeysInInsertionOrderAtEveryLevel) {
    OrderedJsonValue inner = OrderedJsonValue::object();
    inner["z"] = 1.5;
    inner["A"] = OrderedJsonValue::array({OrderedJsonValue{{"y", "a/b"}, {"x", 2.0}}});
    OrderedJsonValue document = OrderedJsonValue::object();
    document["é"] = true;
    document["a"] = inner;
    document["B"] = nullptr;

    // Everything but the key order is the canonical form: "\/", whole doubles as integers.
    const std::string text = Json::write(document);
    EXPECT_EQ(text, R"({"é":true,"a":{"z":1.5,"A":[{"y":"a\/b","x":2}]},"B":null})");
    EXPECT_EQ(Json::write(Json::parse(text)), R"({"B":null,"a":{"A":[{"x":2,"y":"a\/b"}],"z":1.5},"é":true})");
    EXPECT_THROW(Json::write(OrderedJsonValue{{"n", std::nan("")}}), JsonEncodingError);
}

TEST(JsonWrite, EscapesStringsInOneFixedForm) {
    struct Case {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"a/b", R"("a\/b")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"back\\slash", R"("back\\slash")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
        {"\x7f", "\"\x7f\""},
        {"剪贴板 é 😀", "\"剪贴板 é 😀\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Json::write(JsonValue(c.input)), c.expected) << c.expected;
    }

    EXPECT_EQ(Json::write(JsonValue{{"a/b", 1}}), R"({"a\/b":1})");
}

TEST(JsonWrite, WritesNumbersInOneFixedForm) {
    struct Case {
        JsonValue input;
        std::string expected;
    };
    const Case cases[] = {
        {1.0, "1"},
        {-3.0, "-3"},
        {-0.0, "0"},
        {0.0, "0"},
        {0.1, "0.1"},
        {-2.5, "-2.5"},
        {123456.789, "123456.789"},
        {1e300, "1e+300"},
        {1.5e-7, "1.5e-07"},
        {5e-324, "5e-324"},
        {1e20, "1e+20"},
        {9007199254740991.0, "9007199254740991"},
        {9007199254740992.0, "9.007199254740992e+15"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
        {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
        {std::numeric_limits<std::uint64_t>::max(), "18446744073709551615"},
        {0, "0"},
        {-7, "-7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Json::write(c.input), c.expected) << c.expected;
        // Whatever form a double takes, it reads back as the same value.
        if (c.input.is_number_float()) {
            EXPECT_EQ(Json::readDouble(Json::parse(c.expected), "n"), c.input.get<double>()) << c.expected;
        }
    }
}

TEST(JsonWrite, RefusesWhatHasNoJsonForm) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const JsonValue refused[] = {
        nan,
        inf,
        -inf,
        JsonValue{{"deep", JsonValue::array({1, JsonValue{{"x", nan}}})}},
        JsonValue(std::string("\xff")),
        JsonValue(std::string("\xc0\xaf")),     // overlong "/"
        JsonValue(std::string("\xed\xa0\x80")), // a surrogate
        JsonValue(std::string("\xe4\xb8")),     // cut short
        JsonValue{{std::string("k\xfe"), 1}},
        JsonValue::binary({1, 2}),
    };
    for (const auto& value : refused) {
        EXPECT_THROW(Json::write(value), JsonEncodingError);
    }
}

enum class Reader { Bool, String, Int64, Int32, UInt32, Double };

// The value read, printed, or nothing when the read refused it.
std::optional<std::string> readAs(Reader reader, const JsonValue& value) {
    try {
        switch (reader) {
        case Reader::Bool: return fmt::format("{}", Json::readBool(value, "v"));
        case Reader::String: return Json::readString(value, "v");
        case Reader::Int64: return fmt::format("{}", Json::readInt64(value, "v"));
        case Reader::Int32: return fmt::format("{}", Json::readInt32(value, "v"));
        case Reader::UInt32: return fmt::format("{}", Json::readUInt32(value, "v"));
        case Reader::Double: return fmt::format("{}", Json::readDouble(value, "v"));
        }
    } catch (const JsonDecodingError&) {
    }
    return std::nullopt;
}

TEST(JsonRead, TypedReadsNeverConvertSilently) {
    struct Case {
        Reader reader;
        std::string text;
        std::optional<std::string> expected;
    };
    const std::nullopt_t refused = std::nullopt;
    const Case cases[] = {
        {Reader::Int64, "42", "42"},
        {Reader::Int64, "-42", "-42"},
        {Reader::Int64, "9223372036854775807", "9223372036854775807"},
        {Reader::Int64, "-9223372036854775808", "-9223372036854775808"},
        {Reader::Int64, "9223372036854775808", refused},
        {Reader::Int64, "18446744073709551616", refused},
        {Reader::Int64, "1.0", refused},
        {Reader::Int64, "1e2", refused},
        {Reader::Int64, "true", refused},
        {Reader::Int64, R"("1")", refused},
        {Reader::Int64, "null", refused},
        {Reader::Int32, "2147483647", "2147483647"},
        {Reader::Int32, "-2147483648", "-2147483648"},
        {Reader::Int32, "2147483648", refused},
        {Reader::Int32, "-2147483649", refused},
        {Reader::Int32, "3.5", refused},
        {Reader::UInt32, "0", "0"},
        {Reader::UInt32, "-0", "0"},
        {Reader::UInt32, "4294967295", "4294967295"},
        {Reader::UInt32, "4294967296", refused},
        {Reader::UInt32, "-1", refused},
        {Reader::UInt32, "-4294967295", refused},
        {Reader::UInt32, "2.0", refused},
        {Reader::Double, "1.5", "1.5"},
        {Reader::Double, "3", "3"},
        {Reader::Double, "-9223372036854775808", "-9.223372036854776e+18"},
        {Reader::Double, "true", refused},
        {Reader::Double, R"("1.5")", refused},
        {Reader::Bool, "true", "true"},
        {Reader::Bool, "false", "false"},
        {Reader::Bool, "1", refused},
        {Reader::Bool, "0", refused},
        {Reader::Bool, R"("true")", refused},
        {Reader::String, R"("x\/y")", "x/y"},
        {Reader::String, "1", refused},
        {Reader::String, "null", refused},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readAs(c.reader, Json::parse(c.text)), c.expected)
            << "reader " << static_cast<int>(c.reader) << " on " << c.text;
    }

    // Values built in code store small non-negative integers as signed.
    EXPECT_EQ(Json::readUInt32(JsonValue(7), "v"), 7u);
    EXPECT_EQ(Json::readInt32(JsonValue(7u), "v"), 7);
    EXPECT_THROW(Json::readUInt32(JsonValue(-7), "v"), JsonDecodingError);
    EXPECT_THROW(Json::readDouble(JsonValue(std::numeric_limits<double>::infinity()), "v"), JsonDecodingError);
}

TEST(JsonRead, ErrorsNameWhatWasRead) {
    try {
        Json::readInt32(Json::parse("1.0"), "pinCount");
        FAIL() << "a float was read as an integer";
    } catch (const JsonDecodingError& error) {
        EXPECT_THAT(error.what(), HasSubstr("pinCount"));
    }
    try {
        Json::requiredMember(Json::parse(R"({"a":1})"), "createdAt");
        FAIL() << "a missing member was found";
    } catch (const JsonDecodingError& error) {
        EXPECT_THAT(error.what(), HasSubstr("createdAt"));
    }
}

TEST(JsonRead, MembersTreatNullAsMissing) {
    const JsonValue object = Json::parse(R"({"present":0,"empty":null})");

    ASSERT_NE(Json::member(object, "present"), nullptr);
    EXPECT_EQ(*Json::member(object, "present"), 0);
    EXPECT_EQ(Json::member(object, "empty"), nullptr);
    EXPECT_EQ(Json::member(object, "absent"), nullptr);

    EXPECT_EQ(Json::requiredMember(object, "present"), 0);
    EXPECT_THROW(Json::requiredMember(object, "empty"), JsonDecodingError);
    EXPECT_THROW(Json::requiredMember(object, "absent"), JsonDecodingError);
    EXPECT_THROW(Json::member(Json::parse("[1]"), "present"), JsonDecodingError);
    EXPECT_THROW(Json::requiredMember(Json::parse("null"), "present"), JsonDecodingError);
}

TEST(JsonRead, ReadsUuidsFromTheirTextOnly) {
    const std::string text = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
    EXPECT_EQ(Json::readUuid(JsonValue(text), "id"), *Uuid::fromString(text));
    for (const JsonValue& bad : {JsonValue("6F9619FF"), JsonValue(""), JsonValue(7), JsonValue()}) {
        EXPECT_THROW(Json::readUuid(bad, "id"), JsonDecodingError) << bad.dump();
    }
}

TEST(JsonRead, ReadIfPresentKeepsTheFieldForAMissingOrNullMember) {
    const JsonValue object = Json::parse(R"({"flag":true,"ratio":0.5,"count":7,"name":"a","empty":null})");
    bool flag = false;
    double ratio = 2;
    std::int64_t count = 1;
    std::string name = "default";
    Json::readIfPresent(object, "flag", flag);
    Json::readIfPresent(object, "ratio", ratio);
    Json::readIfPresent(object, "count", count);
    Json::readIfPresent(object, "name", name);
    EXPECT_TRUE(flag);
    EXPECT_EQ(ratio, 0.5);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(name, "a");

    Json::readIfPresent(object, "empty", count);
    Json::readIfPresent(object, "absent", name);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(name, "a");

    // A present member of the wrong type is damage, not a default.
    EXPECT_THROW(Json::readIfPresent(object, "name", count), JsonDecodingError);
    EXPECT_THROW(Json::readIfPresent(object, "count", flag), JsonDecodingError);
    EXPECT_THROW(Json::readIfPresent(Json::parse("[1]"), "flag", flag), JsonDecodingError);
}

TEST(JsonParse, RefusesAnythingButOneCompleteStrictDocument) {
    const std::string refused[] = {
        "",
        "   ",
        R"({"a":1} x)",
        "[1] [2]",
        "[1,]",
        R"({"a":1,})",
        "// note\n1",
        "/* note */ 1",
        "'a'",
        "NaN",
        "Infinity",
        "01",
        "1e400",
        "[\"\xff\"]",
        "[\"\xc3\x28\"]",
        "[\"\xed\xa0\x80\"]",
        R"(["\ud800"])",
        "[1",
    };
    for (const auto& text : refused) {
        EXPECT_THROW(Json::parse(text), JsonDecodingError) << text;
    }

    EXPECT_EQ(Json::parse(" {\"a\" : [1, 2]}\n"), JsonValue({{"a", {1, 2}}}));
}

TEST(JsonParse, RefusesNestingDeeperThanTheLimit) {
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_NO_THROW(Json::parse(nested(Json::maxNestingDepth)));
    EXPECT_THROW(Json::parse(nested(Json::maxNestingDepth + 1)), JsonDecodingError);
    EXPECT_THROW(Json::parse(std::string(1'000'000, '[')), JsonDecodingError);
    EXPECT_THROW(Json::parse(std::string(100'000, '{')), JsonDecodingError);

    // Brackets inside strings, even after an escaped quote, are not nesting.
    const std::string inString = "[\"\\\"" + std::string(10'000, '[') + "\"]";
    EXPECT_EQ(Json::parse(inString).at(0).get<std::string>().size(), 10'001u);
}

TEST(JsonRoundTrip, NestedDocumentKeepsItsValuesAndCanonicalBytes) {
    const std::string canonical =
        R"({"dates":[0.5,1700000000,1.5e-07],"name":"剪贴板\/历史\n","nested":{"B":[true,false,null],)"
        R"("a":{"deep":[[],{}]},"é":-9223372036854775808},"size":18446744073709551615})";

    const JsonValue document = Json::parse(canonical);
    EXPECT_EQ(Json::write(document), canonical);
    EXPECT_EQ(Json::parse(Json::write(document)), document);
    EXPECT_EQ(Json::readString(Json::requiredMember(document, "name"), "name"), "剪贴板/历史\n");
}

} // namespace
} // namespace tavrilune
