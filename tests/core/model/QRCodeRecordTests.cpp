#include "core/model/QRCodeRecord.h"

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

QRCodeRecord sample(std::optional<Uuid> source) {
    return QRCodeRecord{*Uuid::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), "https://例子.cn/a",
                        "/data/QR/a.png", source, Date{1'800'000'000}};
}

TEST(QRCodeRecordJson, AbsentSourceIsLeftOut) {
    const JsonValue json = toJson(sample(std::nullopt));
    EXPECT_EQ(json.size(), 4u);
    EXPECT_EQ(Json::write(json),
              R"({"content":"https:\/\/例子.cn\/a","createdAt":"2027-01-15T08:00:00Z",)"
              R"("id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","imagePath":"\/data\/QR\/a.png"})");
    EXPECT_EQ(fromJson<QRCodeRecord>(json), sample(std::nullopt));
}

TEST(QRCodeRecordJson, SourceRoundTrips) {
    const auto record = sample(Uuid::fromString("00000000-0000-0000-0000-00000000000A"));
    const JsonValue json = toJson(record);
    EXPECT_EQ(json.at("sourceRecordID"), "00000000-0000-0000-0000-00000000000A");
    EXPECT_EQ(fromJson<QRCodeRecord>(Json::parse(Json::write(json))), record);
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
        JsonValue value;  // null removes the key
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
