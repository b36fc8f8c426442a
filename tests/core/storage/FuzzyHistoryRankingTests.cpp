#include "core/storage/FuzzyHistoryRanking.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unicode/utf8.h>

#include "core/history/FuzzySearch.h"
#include "core/support/CancellationError.h"
#include "core/support/Text.h"
#include "tests/core/storage/StorageTestSupport.h"

namespace tavrilune {
namespace {

using ::testing::ElementsAre;

struct PlainRow final : FuzzyScanRow {
    std::string idText;
    std::string key;
    std::optional<std::string> source;
    double date = 0;

    ScanCell searchText() const override { return ScanCell::text(key); }
    ScanCell sourceName() const override { return source ? ScanCell::text(*source) : ScanCell::null(); }
    ScanCell id() const override { return ScanCell::text(idText); }
    ScanCell sortKey() const override { return ScanCell::realNumber(date); }
};

// A row that tells the character set of its key, as the kept search keys do, and counts
// how often its key is read.
struct ScreenedRow final : FuzzyScanRow {
    PlainRow plain;
    mutable int keyReads = 0;

    ScanCell searchText() const override {
        ++keyReads;
        return plain.searchText();
    }
    ScanCell sourceName() const override { return plain.sourceName(); }
    ScanCell id() const override { return plain.id(); }
    ScanCell sortKey() const override { return plain.sortKey(); }
    SearchKeyCharacters::Set keyCharacters() const override { return SearchKeyCharacters::of(plain.key); }
};

PlainRow row(std::string id, std::string key, double date, std::optional<std::string> source = std::nullopt) {
    PlainRow result;
    result.idText = std::move(id);
    result.key = std::move(key);
    result.date = date;
    result.source = std::move(source);
    return result;
}

// The set of a whole text is the union of its characters' sets, wherever a character
// stands: runs of ASCII of every length around other characters, malformed bytes, and a
// text's end inside a character.
TEST(FuzzyHistoryRankingTest, KeyCharactersOfATextAreThoseOfItsCharacters) {
    const auto characterByCharacter = [](const std::string& text) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
        const auto length = static_cast<int32_t>(text.size());
        SearchKeyCharacters::Set set = 0;
        int32_t offset = 0;
        while (offset < length) {
            UChar32 c;
            U8_NEXT(bytes, offset, length, c);
            const UChar32 read = c < 0 ? 0xFFFD : c;
            set |= SearchKeyCharacters::of(read) |
                   (c >= 0 && FuzzySearch::standsAlone(c) ? 0 : SearchKeyCharacters::notPlain);
        }
        return set;
    };
    const std::string ascii = "the quick brown fox, 0123456789 JUMPS\t~";
    const std::vector<std::string> others = {"", "é", "e\xCC\x81", "报告", "\xFF", "\xE6\x8A", "\r\n"};
    for (std::size_t before = 0; before <= 17; ++before) {
        for (const std::string& other : others) {
            for (const std::size_t after : {0, 1, 7, 8, 9, 23}) {
                const std::string text = ascii.substr(0, before) + other + ascii.substr(ascii.size() - after);
                EXPECT_EQ(SearchKeyCharacters::of(text), characterByCharacter(text)) << ::testing::PrintToString(text);
            }
        }
    }
}

TEST(FuzzyHistoryRankingTest, CancellationSeenAtRowFortyStopsTheScanAtRowSixtyFour) {
    std::int64_t fed = 0;
    FuzzyHistoryRanking ranking("x", 0, 10, [&] { return fed >= 40; });
    const PlainRow candidate = row("A", "x", 1);
    try {
        for (fed = 1; fed <= 1000; ++fed) {
            ranking.add(candidate);
        }
        FAIL() << "never cancelled";
    } catch (const CancellationError&) {
    }
    EXPECT_EQ(fed, 64);
    EXPECT_EQ(ranking.scannedRows(), 64);
}

TEST(FuzzyHistoryRankingTest, RowsInAnyOrderGiveTheRankedSlice) {
    // Exact, containing, scattered, then source-only; newest first within each, ties by id.
    const std::vector<PlainRow> rows = {
        row("B", "zab", 5), row("A", "ab", 1),   row("C", "a-b", 9),        row("D", "nope", 3, "Lab"),
        row("E", "ab", 1),  row("F", "xaby", 5), row("G", "none", 8, "ab"), row("H", "nope", 9, "lib"),
    };
    const auto slice = [&](std::int64_t start, std::int64_t limit) {
        FuzzyHistoryRanking ranking("ab", start, limit, {});
        for (const PlainRow& candidate : rows) {
            ranking.add(candidate);
        }
        return ranking.finish();
    };
    const FuzzyHistoryRanking::Result all = slice(0, 100);
    EXPECT_THAT(all.pageIDs, ElementsAre("E", "A", "F", "B", "C", "G", "D"));
    EXPECT_EQ(all.totalCount, 7);
    EXPECT_THAT(slice(2, 2).pageIDs, ElementsAre("F", "B", "C"));
    EXPECT_THAT(slice(5, 5).pageIDs, ElementsAre("G", "D"));
    EXPECT_THAT(slice(7, 5).pageIDs, ::testing::IsEmpty());
}

// The byte screen in front of the subsequence test must never turn a match away.
TEST(FuzzyHistoryRankingTest, ScreenAgreesWithTheMatchingRules) {
    const struct {
        std::string needle;
        std::string haystack;
        bool matches;
    } cases[] = {
        {"abc", "xaxbxcx", true},
        {"abc", "acb", false},
        {";",
         "a\xCD\xBE"
         "b",
         true},                                  // GREEK QUESTION MARK is a semicolon
        {"`", "\xE1\xBF\xAF", true},             // GREEK VARIA is a grave accent
        {"\xE8\xB1\x88", "x\xEF\xA4\x80", true}, // a compatibility ideograph is its unified one
        {"\xE6\x8A\xA5\xE5\x91\x8A", "\xE4\xBC\x9A\xE8\xAE\xAE\xE6\x8A\xA5\xE5\x91\x8A", true},
        {"\xE6\x8A\xA5\xE5\x91\x8A", "\xE5\x91\x8A\xE6\x8A\xA5", false},
        {"ab",
         "\xFF"
         "a\xC3"
         "b",
         true}, // invalid bytes around the letters
        {"ab", "a\r\nb", true},
        {"a", "a\xCC\x81", false},       // a with a mark is another character
        {"\xC3\xA9", "e\xCC\x81", true}, // a needle that decomposes: no screen
        {"\xF0\x9F\x91\x8D", "x\xF0\x9F\x91\x8D", true},
        {"k", "\xE2\x84\xAA", false}, // the Kelvin sign is a capital K
    };
    for (const auto& c : cases) {
        ASSERT_EQ(FuzzySearch::matches(
                      c.needle, Text::isValidUtf8(c.haystack) ? c.haystack : Text::toUtf8(Text::toUtf32(c.haystack))),
                  c.matches)
            << c.needle << " in " << c.haystack;
        FuzzyHistoryRanking ranking(c.needle, 0, 10, {});
        ranking.add(row("A", c.haystack, 1));
        EXPECT_EQ(ranking.finish().totalCount, c.matches ? 1 : 0) << c.needle << " in " << c.haystack;
    }
}

// The ranking reads keys straight from SQLite's bytes and decodes only those it cannot
// answer from their start; random keys with bad bytes, marks and joiners check that it
// agrees with the matching rules on the decoded text.
TEST(FuzzyHistoryRankingTest, MatchingOnStoredBytesAgreesWithTheDecodedText) {
    const std::string pieces[] = {
        "a",
        "b",
        "e",
        "\xC3\xA9",
        "\xCC\x81",
        "\r",
        "\n",
        "\xE4\xB8\xAD",
        "\xEF\xA4\x80",
        "\xE8\xB1\x88",
        "\xE2\x80\x8D",
        "\xF0\x9F\x91\x8D",
        "\xFF",
        "\xC3",
        "\xE4\xB8",
        "\xED\xA0\x80",
        "\xE1\x84\x80",
    };
    std::mt19937 random(20240611);
    const auto randomText = [&](int maximumPieces, bool valid) {
        std::string text;
        const int count = std::uniform_int_distribution<int>(0, maximumPieces)(random);
        const std::size_t last = valid ? std::size(pieces) - 5 : std::size(pieces) - 1;
        for (int i = 0; i < count; ++i) {
            text += pieces[std::uniform_int_distribution<std::size_t>(0, last)(random)];
        }
        return text;
    };
    int failures = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string needle = randomText(3, true);
        if (needle.empty()) {
            continue;
        }
        const std::string key = randomText(8, false);
        const bool expected =
            FuzzySearch::matches(needle, Text::isValidUtf8(key) ? key : Text::toUtf8(Text::toUtf32(key)));
        FuzzyHistoryRanking ranking(needle, 0, 10, {});
        ranking.add(row("A", key, 1));
        if ((ranking.finish().totalCount == 1) != expected && ++failures <= 10) {
            ADD_FAILURE() << "needle \"" << needle << "\" key \"" << key << "\"";
        }
    }
    EXPECT_EQ(failures, 0);
}

// A key whose characters lack one the needle needs is not read, and that must change
// nothing: neither what matches, nor the group of a match, nor the group of a record
// found by its source. Long random keys also take the containment test through its
// sixteen-byte steps and its tail.
TEST(FuzzyHistoryRankingTest, KeysTurnedAwayByTheirCharactersRankAsIfRead) {
    const std::string pieces[] = {"a",
                                  "b",
                                  "c",
                                  "ab",
                                  "abc",
                                  "\xC3\xA9",
                                  "\xCC\x81",
                                  "\xE4\xB8\xAD",
                                  "\xEF\xA4\x80",
                                  "\xE8\xB1\x88",
                                  "\xF0\x9F\x91\x8D",
                                  "\xFF",
                                  "\xE4\xB8",
                                  "1",
                                  "-",
                                  ";",
                                  "\xCD\xBE"};
    const std::string sources[] = {"", "Abc Tool", "b", "中文"};
    std::mt19937 random(20250107);
    const auto pick = [&](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    const auto randomText = [&](std::size_t maximumPieces) {
        std::string text;
        const std::size_t count = pick(maximumPieces + 1);
        for (std::size_t i = 0; i < count; ++i) {
            text += pieces[pick(std::size(pieces))];
        }
        return text;
    };
    int keysSkipped = 0;
    for (int round = 0; round < 400; ++round) {
        std::string needle = randomText(3);
        if (needle.empty() || !Text::isValidUtf8(needle)) {
            continue;
        }
        std::vector<ScreenedRow> rows(12);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::string& source = sources[pick(std::size(sources))];
            rows[i].plain = row(std::string(1, static_cast<char>('A' + i)), randomText(i % 2 == 0 ? 6 : 40),
                                static_cast<double>(pick(4)), source.empty() ? std::nullopt : std::optional(source));
        }
        FuzzyHistoryRanking read(needle, 1, 5, {});
        FuzzyHistoryRanking screened(needle, 1, 5, {});
        for (const ScreenedRow& candidate : rows) {
            read.add(candidate.plain);
            screened.add(candidate);
            keysSkipped += candidate.keyReads == 0 ? 1 : 0;
        }
        const FuzzyHistoryRanking::Result expected = read.finish();
        const FuzzyHistoryRanking::Result actual = screened.finish();
        ASSERT_EQ(actual.pageIDs, expected.pageIDs) << "needle " << needle;
        ASSERT_EQ(actual.totalCount, expected.totalCount) << "needle " << needle;
    }
    EXPECT_GT(keysSkipped, 100);
}

// Stored values of every class, sorted by SQLite and by the comparison.
TEST(FuzzyHistoryRankingTest, OrderingOfStoredValuesIsSQLites) {
    testing::RawDatabase raw(":memory:");
    raw.exec("CREATE TABLE v (x)");
    raw.exec("INSERT INTO v VALUES (NULL), (2), (1.5), (-3), (9007199254740993), (9007199254740992.0), ('b'), "
             "(''), ('ab'), ('a'), (X'00'), (X''), (X'0001'), (2.0), ('10'), (-0.5), (0)");
    // Each value as its class and an exact text: reals with every digit, blobs in hex.
    const auto sorted = raw.rows(
        "SELECT typeof(x), CASE typeof(x) WHEN 'real' THEN printf('%.17g', x) WHEN 'blob' THEN hex(x) ELSE x END "
        "FROM v ORDER BY x, rowid");

    struct Value {
        std::string type;
        std::string text;
        std::string bytes;
    };
    std::vector<Value> values;
    for (const auto& r : sorted) {
        Value value{r[0], r[1], r[1]};
        if (value.type == "blob") {
            value.bytes.clear();
            for (std::size_t i = 0; i + 1 < value.text.size(); i += 2) {
                value.bytes.push_back(static_cast<char>(std::stoi(value.text.substr(i, 2), nullptr, 16)));
            }
        }
        values.push_back(value);
    }
    const auto cell = [](const Value& v) {
        if (v.type == "null") {
            return ScanCell::null();
        }
        if (v.type == "integer") {
            return ScanCell{ScanCell::Type::integer, {}, std::stoll(v.text), 0};
        }
        if (v.type == "real") {
            return ScanCell::realNumber(std::stod(v.text));
        }
        if (v.type == "text") {
            return ScanCell::text(v.bytes);
        }
        return ScanCell{ScanCell::Type::blob, v.bytes, 0, 0};
    };
    for (std::size_t i = 0; i < values.size(); ++i) {
        for (std::size_t j = 0; j < values.size(); ++j) {
            const int expected = i < j ? -1 : (i > j ? 1 : 0);
            const int actual = SQLiteOrdering::compare(cell(values[i]), cell(values[j]));
            // 2 and 2.0 are equal; SQLite kept them in insertion order.
            const bool equalPair = values[i].text == "2" && values[j].text == "2";
            if (equalPair) {
                EXPECT_EQ(actual, 0) << values[i].text << " vs " << values[j].text;
            } else {
                EXPECT_EQ(actual, expected)
                    << values[i].type << " " << values[i].text << " vs " << values[j].type << " " << values[j].text;
            }
        }
    }
}

} // namespace
} // namespace tavrilune
