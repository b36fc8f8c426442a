#include "core/support/Uuid.h"
#include "core/support/fake/SequentialUuidSource.h"

#include <optional>
#include <set>
#include <string>
#include <unordered_set>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

struct UuidParseCase {
    const char* text;
    std::optional<const char*> canonical;
};

TEST(UuidTest, ParsesEitherCaseAndRejectsMalformedText) {
    const UuidParseCase cases[] = {
        {"E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"},
        {"e621e1f8-c36c-495a-93fc-0c247a3e6e5f", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"},
        {"e621E1f8-C36c-495A-93fc-0C247a3E6e5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"},
        {"00000000-0000-0000-0000-000000000000", "00000000-0000-0000-0000-000000000000"},
        {"FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF", "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF"},

        {"", std::nullopt},
        {"E621E1F8-C36C-495A-93FC-0C247A3E6E5", std::nullopt},
        {"E621E1F8-C36C-495A-93FC-0C247A3E6E5F0", std::nullopt},
        {"E621E1F8C36C495A93FC0C247A3E6E5F", std::nullopt},
        {"{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}", std::nullopt},
        {"{E621E1F8-C36C-495A-93FC-0C247A3E6E}", std::nullopt},
        {"E621E1F8C-36C-495A-93FC-0C247A3E6E5F", std::nullopt},
        {"E621E1F8-C36C495A--93FC-0C247A3E6E5F", std::nullopt},
        {"E621E1F8-C36C-495A-93FC0-C247A3E6E5F", std::nullopt},
        {"G621E1F8-C36C-495A-93FC-0C247A3E6E5F", std::nullopt},
        {"E621E1F8-C36C-495A-93FC-0C247A3E6E5 ", std::nullopt},
        {" E621E1F8-C36C-495A-93FC-0C247A3E6E5", std::nullopt},
        {"E621E1F8-C36C-495A-93FC-+C247A3E6E5F", std::nullopt},
        {"urn:uuid:E621E1F8-C36C-495A-93FC-0C2", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parsed = Uuid::fromString(c.text);
        if (!c.canonical) {
            EXPECT_FALSE(parsed) << c.text;
            continue;
        }
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(parsed->uuidString(), *c.canonical);
    }
}

TEST(UuidTest, TextHoldsTheBytesInOrder) {
    Uuid uuid;
    for (std::size_t i = 0; i < uuid.bytes.size(); ++i) {
        uuid.bytes[i] = static_cast<std::uint8_t>(i * 17);
    }
    EXPECT_EQ(uuid.uuidString(), "00112233-4455-6677-8899-AABBCCDDEEFF");
    EXPECT_EQ(Uuid::fromString(uuid.uuidString()), uuid);
}

TEST(UuidTest, RandomSourceGivesDistinctVersionFourIdentifiers) {
    RandomUuidSource source;
    std::set<Uuid> seen;
    for (int i = 0; i < 1000; ++i) {
        const Uuid uuid = source.next();
        const std::string text = uuid.uuidString();
        EXPECT_EQ(text[14], '4') << text;
        EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos) << text;
        EXPECT_TRUE(seen.insert(uuid).second) << text;
    }
}

TEST(UuidTest, SequentialSourceCountsUpFromItsStart) {
    SequentialUuidSource source;
    EXPECT_EQ(source.next().uuidString(), "00000000-0000-0000-0000-000000000001");
    EXPECT_EQ(source.next().uuidString(), "00000000-0000-0000-0000-000000000002");

    SequentialUuidSource wide(0x1'0000'0000'00FFULL);
    EXPECT_EQ(wide.next().uuidString(), "00000000-0000-0000-0001-0000000000FF");
}

TEST(UuidTest, HashSeparatesSequentialIdentifiers) {
    SequentialUuidSource source;
    std::unordered_set<std::size_t> hashes;
    for (int i = 0; i < 1000; ++i) {
        hashes.insert(std::hash<Uuid>{}(source.next()));
    }
    EXPECT_EQ(hashes.size(), 1000u);
    EXPECT_EQ(std::hash<Uuid>{}(*Uuid::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F")),
              std::hash<Uuid>{}(*Uuid::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f")));
}

} // namespace
} // namespace tavrilune
