#include "core/model/QRCodeRecord.h"

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

QRCodeRecord sample(std::optional<Uuid> source) {
    return QRCodeRecord{*Uuid::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), "https://例子.cn/a",
                        "/data/QR/a.png", source, Date{1'800'000'000}};
}

TEST(QRCodeRecordJson, WritesItsKeysInFieldOrderAndReadsBackEqual) {
    struct Case {
        std::optional<Uuid> source;
        std::string expected;
    };
    const Case cases[] = {
        {std::nullopt, R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","content":"https:\/\/例子.cn\/a",)"
                       R"("imagePath":"\/data\/QR\/a.png","createdAt":"2027-01-15T08:00:00Z"})"},
        {Uuid::fromString("00000000-0000-0000-0000-00000000000A"),
         R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","content":"https:\/\/例子.cn\/a",)"
         R"("imagePath":"\/data\/QR\/a.png","sourceRecordID":"00000000-0000-0000-0000-00000000000A",)"
         R"("createdAt":"2027-01-15T08:00:00Z"})"},
    };
    for (const Case& c : cases) {
        const std::string text = Json::write(toJson(sample(c.source)));
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(fromJson<QRCodeRecord>(Json::parse(text)), sample(c.source)) << text;
    }
    EXPECT_EQ(toJson(sample(std::nullopt)).size(), 4u) << "an absent source is left out";
}

TEST(QRCodeRecordJson, NullSourceReadsAsAbsentAndUnknownKeysAreIgnored) {
    JsonValue json = toJson(sample(std::nullopt));
    json["sourceRecordID"] = nullptr;
    json["extra"] = 1;
    EXPECT_EQ(fromJson<QRCodeRecord>(json), sample(std::nullopt));
}

TEST(QRCodeRecordJson, DefectsAreDecodingErrors) {
    const JsonValue valid = toJson(sample(std::nullopt));
    struct Case {
        const char* name;
        const char* key;
        JsonValue value; // null removes the key
    };
    const Case cases[] = {
        {"missing imagePath", "imagePath", JsonValue()},
        {"missing id", "id", JsonValue()},
        {"missing createdAt", "createdAt", JsonValue()},
        {"content mistyped", "content", JsonValue(3)},
        {"id not a UUID", "id", JsonValue("E621E1F8")},
        {"createdAt not a date", "createdAt", JsonValue("yesterday")},
        {"source not a UUID", "sourceRecordID", JsonValue("not-a-uuid")},
        {"source mistyped", "sourceRecordID", JsonValue(7)},
        {"source empty", "sourceRecordID", JsonValue("")},
    };
    for (const auto& c : cases) {
        JsonValue json = valid;
        if (c.value.is_null()) {
            json.erase(c.key);
        } else {
            json[c.key] = c.value;
        }
        EXPECT_THROW(fromJson<QRCodeRecord>(json), JsonDecodingError) << c.name;
    }
    JsonValue nullContent = valid;
    nullContent["content"] = nullptr;
    EXPECT_THROW(fromJson<QRCodeRecord>(nullContent), JsonDecodingError);
    EXPECT_THROW(fromJson<QRCodeRecord>(JsonValue::array()), JsonDecodingError);
}

} // namespace
} // namespace tavrilune
