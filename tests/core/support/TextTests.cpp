#include "core/support/Text.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

// 中, 文, thumbs up with a skin tone, e + combining acute, a ZWJ family, two flags, a.
const std::string kMixed = "中文\U0001F44D\U0001F3FD"
                           "e\u0301"
                           "\U0001F468\u200D\U0001F469\u200D\U0001F467"
                           "\U0001F1E8\U0001F1F3\U0001F1EF\U0001F1F5"
                           "a";

TEST(TextTest, GraphemePrefixKeepsWholeUserPerceivedCharacters) {
    struct Case {
        std::size_t count;
        std::string prefix;
    };
    const Case cases[] = {
        {0, ""},
        {1, "中"},
        {3, "中文\U0001F44D\U0001F3FD"},
        {4, "中文\U0001F44D\U0001F3FDe\u0301"},
        {5, "中文\U0001F44D\U0001F3FDe\u0301\U0001F468\u200D\U0001F469\u200D\U0001F467"},
        {6, "中文\U0001F44D\U0001F3FDe\u0301\U0001F468\u200D\U0001F469\u200D\U0001F467\U0001F1E8\U0001F1F3"},
        {8, kMixed},
        {100, kMixed},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Text::graphemePrefix(kMixed, c.count), c.prefix) << c.count;
    }
    EXPECT_EQ(Text::graphemeCount(kMixed), 8u);
}

TEST(TextTest, CountsGraphemeClusters) {
    struct Case {
        std::string text;
        std::size_t count;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"\r\n", 1},
        {"\u1100\u1161\u11A8", 1}, // Hangul syllable spelt in jamo
        {"\u0915\u094D\u0937", 1}, // Devanagari conjunct
        {"a\u0308\u0301\u0323", 1},
        {"\U0001F3F3\uFE0F\u200D\U0001F308", 1},
        {"a\xFF\xFE"
         "b",
         4}, // each bad byte is a character of its own
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Text::graphemeCount(c.text), c.count) << c.text;
    }
    EXPECT_EQ(Text::graphemePrefix("a\xFF"
                                   "b",
                                   2),
              "a\uFFFD");
}

TEST(TextTest, GraphemeWorkFromManyThreadsAtOnce) {
    const std::vector<std::string> texts = {kMixed, "汉字和かなの文章", "e\u0301e\u0301e\u0301", "plain ascii text"};
    const std::vector<std::size_t> counts = {8, 8, 3, 16};
    std::vector<std::thread> threads;
    std::vector<int> failures(texts.size(), 0);
    for (std::size_t t = 0; t < texts.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                if (Text::graphemeCount(texts[t]) != counts[t] || Text::graphemePrefix(texts[t], 100) != texts[t]) {
                    ++failures[t];
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, std::vector<int>(texts.size(), 0));
}

TEST(TextTest, WhitespaceSetIsCategoryZPlusControlsAndNextLine) {
    for (const char32_t c : {U'\t', U'\n', U'\v', U'\f', U'\r', U' ', U'\u0085', U'\u00A0', U'\u1680', U'\u2000',
                             U'\u200A', U'\u2028', U'\u2029', U'\u202F', U'\u205F', U'\u3000'}) {
        EXPECT_TRUE(Text::isWhitespaceOrNewline(c)) << std::hex << static_cast<unsigned>(c);
    }
    // Format characters and the information separators look blank but are not in the set.
    for (const char32_t c : {U'\u0008', U'\u000E', U'\u001C', U'\u001F', U'\u180E', U'\u200B', U'\u2060', U'\uFEFF',
                             U'a', U'\u4E2D', char32_t{0x110000}, char32_t{0xFFFFFFFF}}) {
        EXPECT_FALSE(Text::isWhitespaceOrNewline(c)) << std::hex << static_cast<unsigned>(c);
    }
}

TEST(TextTest, TrimsUnicodeWhitespaceAtBothEndsOnly) {
    EXPECT_EQ(Text::trimmed("\u3000\u0085\u2028\u00A0 内容 text\t\r\n\u2029\u3000"), "内容 text");
    EXPECT_EQ(Text::trimmed("\u200Bx\u200B"), "\u200Bx\u200B");
    EXPECT_EQ(Text::trimmed(" \u3000\n"), "");
    EXPECT_EQ(Text::trimmed(""), "");
    EXPECT_EQ(Text::trimmed(" a\xFF "), "a\uFFFD");
}

TEST(TextTest, NormalisationRoundTrips) {
    struct Case {
        std::string composed;
        std::string decomposed;
    };
    const Case cases[] = {
        {"Caf\u00E9", "Cafe\u0301"},
        {"\uD55C\uAE00", "\u1112\u1161\u11AB\u1100\u1173\u11AF"},
        {"\u1EAD", "a\u0323\u0302"},
        {"中文 ascii", "中文 ascii"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Text::nfd(c.composed), c.decomposed);
        EXPECT_EQ(Text::nfc(c.decomposed), c.composed);
        EXPECT_EQ(Text::nfc(Text::nfd(c.composed)), c.composed);
    }
    // Marks written out of canonical order still compose; a singleton maps to its target.
    EXPECT_EQ(Text::nfc("a\u0302\u0323"), "\u1EAD");
    EXPECT_EQ(Text::nfc("\u212B"), "\u00C5");
}

TEST(TextTest, CaseFoldingAndLowercasingIgnoreLocale) {
    EXPECT_EQ(Text::caseFolded("Straße ΣΑΣ ABC"), "strasse σασ abc");
    EXPECT_EQ(Text::caseFolded("\u0130I"), "i\u0307i");
    EXPECT_EQ(Text::lowercased("Straße ΣΑΣ ABC"), "straße σας abc");
    EXPECT_EQ(Text::lowercased("\u0130I"), "i\u0307i");
    EXPECT_EQ(Text::caseFolded("中文"), "中文");
    EXPECT_EQ(Text::uppercased("straße ǆ i"), "STRASSE Ǆ I");
}

TEST(TextTest, DecodesEachBadByteAsOneReplacementCharacter) {
    struct Case {
        std::string bytes;
        std::u32string codePoints;
    };
    const Case cases[] = {
        {"a\xFF"
         "b",
         U"a\uFFFDb"},
        {"\x80", U"\uFFFD"},
        {"\xE2\x82", U"\uFFFD\uFFFD"}, // truncated
        {"\xE2\x82"
         "A",
         U"\uFFFD\uFFFDA"},
        {"\xC0\xAF", U"\uFFFD\uFFFD"},                     // overlong
        {"\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},           // overlong
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},           // surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"}, // past U+10FFFF
        {"\xF0\x9F\x91\x8D", U"\U0001F44D"},
        {"\xEF\xBF\xBD", U"\uFFFD"},
        {std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Text::toUtf32(c.bytes), c.codePoints);
        const bool valid = c.codePoints.find(U'\uFFFD') == std::u32string::npos || c.bytes == "\xEF\xBF\xBD";
        EXPECT_EQ(Text::isValidUtf8(c.bytes), valid);
    }
}

TEST(TextTest, DecodesOneCodePointFromAByteOffset) {
    // The euro sign's last byte lies past the end of the view: the sequence is cut short
    // there, whatever follows in memory.
    const std::string backing = "x\xF0\x9F\x91\x8D\xE2\x82\xAC";
    const std::string_view text = std::string_view(backing).substr(0, backing.size() - 1);
    struct Case {
        std::size_t index;
        Text::DecodedCodePoint expected;
    };
    const Case cases[] = {
        {0, {U'x', 1}}, {1, {U'\U0001F44D', 4}}, {2, {U'\uFFFD', 1}}, {5, {U'\uFFFD', 1}}, {6, {U'\uFFFD', 1}},
    };
    for (const auto& c : cases) {
        const Text::DecodedCodePoint decoded = Text::decodeUtf8(text, c.index);
        EXPECT_EQ(decoded.codePoint, c.expected.codePoint) << c.index;
        EXPECT_EQ(decoded.length, c.expected.length) << c.index;
    }
}

TEST(TextTest, ReadsHexDigitsOfEitherCaseAndNothingElse) {
    EXPECT_EQ(Text::hexDigitValue('0'), 0);
    EXPECT_EQ(Text::hexDigitValue('9'), 9);
    EXPECT_EQ(Text::hexDigitValue('a'), 10);
    EXPECT_EQ(Text::hexDigitValue('F'), 15);
    for (const char c : {'g', 'G', '/', ':', '@', '`', ' ', '\0', '\xEF'}) {
        EXPECT_EQ(Text::hexDigitValue(c), std::nullopt) << static_cast<int>(c);
    }
}

TEST(TextTest, EncodesCodePointsAndReplacesNonScalarValues) {
    EXPECT_EQ(Text::toUtf8(U"a\u00E9\u4E2D\U0001F44D"), "a\u00E9\u4E2D\U0001F44D");
    const char32_t bad[] = {0xD800, 0x110000, U'x'};
    EXPECT_EQ(Text::toUtf8(std::u32string_view(bad, 3)), "\uFFFD\uFFFDx");
}

TEST(TextTests, NamesCompareByNumberValueIgnoringCase) {
    struct Row {
        const char* a;
        const char* b;
        int expected;
    };
    const Row rows[] = {
        {"项目2", "项目10", -1},
        {"file10", "File9", 1},
        {"Beta", "beta", 0},
        {"alpha", "Beta", -1},
    };
    for (const Row& row : rows) {
        const int result = Text::localizedStandardCompare(row.a, row.b);
        EXPECT_EQ((result > 0) - (result < 0), row.expected) << row.a << " vs " << row.b;
    }
}

} // namespace
} // namespace tavrilune
