#include "core/model/ClipboardRecord.h"

#include <gtest/gtest.h>

#include "tests/core/model/ModelTestSupport.h"
#include "tests/support/ClipboardRecordFixture.h"

namespace tavrilune {
namespace {

using testing::uuid;

TEST(ClipboardKindTest, RawValuesAreCaseSensitive) {
    for (ClipboardKind kind : allClipboardKinds()) {
        EXPECT_EQ(fromRawValue<ClipboardKind>(rawValue(kind)), kind);
        EXPECT_EQ(fromJson<ClipboardKind>(toJson(kind)), kind);
    }
    EXPECT_EQ(rawValue(allClipboardKinds()[1]), "link");
    EXPECT_EQ(fromRawValue<ClipboardKind>("file"), ClipboardKind::file);
    EXPECT_EQ(fromRawValue<ClipboardKind>("Text"), std::nullopt);
    EXPECT_EQ(fromRawValue<ClipboardKind>(""), std::nullopt);
    EXPECT_THROW(fromJson<ClipboardKind>(JsonValue("Text")), JsonDecodingError);
    EXPECT_THROW(fromJson<ClipboardKind>(JsonValue(nullptr)), JsonDecodingError);
}

TEST(ClipboardRecordTest, FixtureDerivesHashFromVisibleFieldsWhenNoneIsGiven) {
    const Uuid id = uuid("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(testing::recordFixture(id, ClipboardKind::text, "abc", "abc").contentHash, "text:abc:abc::");
    EXPECT_EQ(testing::recordFixture(id, ClipboardKind::link, "p", "see x.cn", "https://x.cn").contentHash,
              "link:p:see x.cn:https://x.cn:");
    EXPECT_EQ(
        testing::recordFixture(id, ClipboardKind::image, "图片", std::nullopt, std::nullopt, "/i/a.png").contentHash,
        "image:图片:::/i/a.png");
    EXPECT_EQ(testing::recordFixture(id, ClipboardKind::text, "abc", "abc", std::nullopt, std::nullopt, std::nullopt,
                                     std::nullopt, "given")
                  .contentHash,
              "given");
}

TEST(ClipboardRecordTest, FixtureKeepsEveryOtherField) {
    const ClipboardRecord record = testing::recordFixture(
        uuid("00000000-0000-0000-0000-000000000002"), ClipboardKind::file, "a.txt", "/a.txt\n/b.txt", std::nullopt,
        std::nullopt, "文件", "org.example.files", std::nullopt, Date{10}, Date{20}, Date{30});
    const ClipboardRecord expected{uuid("00000000-0000-0000-0000-000000000002"),
                                   ClipboardKind::file,
                                   "a.txt",
                                   "/a.txt\n/b.txt",
                                   std::nullopt,
                                   std::nullopt,
                                   "文件",
                                   "org.example.files",
                                   "file:a.txt:/a.txt\n/b.txt::",
                                   Date{10},
                                   Date{20},
                                   Date{30}};
    EXPECT_EQ(record, expected);
}

TEST(ClipboardRecordTest, FavoriteIsThePresenceOfAFavoritedDate) {
    ClipboardRecord record = testing::recordFixture(Uuid{}, ClipboardKind::text, "x", "x");
    EXPECT_FALSE(record.isFavorite());
    record.favoritedAt = Date::distantFuture();
    EXPECT_TRUE(record.isFavorite());
    record.favoritedAt.reset();
    EXPECT_FALSE(record.isFavorite());
}

TEST(ClipboardRecordTest, EqualityCoversUsageAndFavoriteDates) {
    const ClipboardRecord base = testing::recordFixture(Uuid{}, ClipboardKind::text, "x", "x");
    ClipboardRecord used = base;
    used.lastUsedAt = Date{1};
    ClipboardRecord favorite = base;
    favorite.favoritedAt = Date{1};
    ClipboardRecord otherSource = base;
    otherSource.sourceApplicationName = "";
    EXPECT_NE(base, used);
    EXPECT_NE(base, favorite);
    EXPECT_NE(base, otherSource);
    EXPECT_EQ(base, testing::recordFixture(Uuid{}, ClipboardKind::text, "x", "x"));
}

TEST(ClipboardPayloadTest, EqualityIsByCaseAndEveryValue) {
    const std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G'};
    EXPECT_EQ(ClipboardPayload::text("a "), ClipboardPayload::text("a "));
    EXPECT_NE(ClipboardPayload::text("a"), ClipboardPayload::text("a "));
    EXPECT_NE(ClipboardPayload::text("a"), ClipboardPayload::files({"a"}));
    EXPECT_NE(ClipboardPayload::files({"a", "b"}), ClipboardPayload::files({"b", "a"}));
    EXPECT_EQ(ClipboardPayload::image(png, "png"), ClipboardPayload::image(png, "png", std::nullopt));
    EXPECT_NE(ClipboardPayload::image(png, "png"), ClipboardPayload::image(png, "png", std::vector<std::uint8_t>{}));
    EXPECT_NE(ClipboardPayload::image(png, "png"), ClipboardPayload::image(png, "jpg"));
    EXPECT_EQ(ClipboardPayload::image(png, "png", png), ClipboardPayload::image(png, "png", png));
    ASSERT_NE(ClipboardPayload::files({"/a"}).asFiles(), nullptr);
    EXPECT_EQ(ClipboardPayload::files({"/a"}).asText(), nullptr);
}

} // namespace
} // namespace tavrilune
