#include "core/history/FuzzySearch.h"

#include <algorithm>
#include <memory>
#include <random>

#include <gtest/gtest.h>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>

#include "core/support/Text.h"
#include "tests/core/history/HistoryTestSupport.h"
#include "tests/support/ClipboardRecordFixture.h"

namespace tavrilune {
namespace {

using testing::uuid;

TEST(FuzzySearchTests, NormalizeFoldsCaseAndDiacriticsAndDropsOnlyFourBlanks) {
    struct Case {
        const char* text;
        const char* folded;
    };
    const Case cases[] = {
        {"Crème Brûlée", "cremebrulee"},
        {"Cre\u0300me Bru\u0302le\u0301e", "cremebrulee"}, // decomposed input
        {"cremebrulee", "cremebrulee"},
        {"ÀÉÎÕÜ ñ", "aeioun"},
        {"line one\nline\ttwo\r\nend", "lineonelinetwoend"},
        {"a\u3000b", "a\u3000b"}, // ideographic space stays
        {"A\u00A0B", "a\u00A0b"}, // so does the no-break space
        {"ＡＢＣ", "ａｂｃ"},     // width is not folded
        {"Straße", "strasse"},
        {"İstanbul", "istanbul"}, // the same in every locale
        {"你好 世界", "你好世界"},
        {"한국어 문장", "한국어문장"}, // Hangul decomposes and composes back
        {"\u212Aelvin", "kelvin"},
        {"a\xFF"
         "b",
         "a\uFFFDb"},
        {"", ""},
        {" \t\r\n", ""},
    };
    for (const Case& c : cases) {
        const std::string folded = FuzzySearch::normalize(c.text);
        EXPECT_EQ(folded, c.folded) << c.text;
        EXPECT_EQ(FuzzySearch::normalize(folded), folded) << "folding again changes " << c.text;
    }
}

// The fold by its definition, one whole-text step after another.
std::string referenceFold(std::string_view text) {
    std::u32string decomposed = Text::toUtf32(Text::nfd(Text::caseFolded(text)));
    std::erase_if(decomposed, [](char32_t c) { return u_charType(static_cast<UChar32>(c)) == U_NON_SPACING_MARK; });
    std::string folded = Text::nfc(Text::toUtf8(decomposed));
    std::erase_if(folded, [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; });
    return folded;
}

// normalize() folds most characters one by one and only runs the rest through every
// step; the stored search keys depend on it agreeing with the definition everywhere,
// including where a character composes or reorders with its neighbours.
TEST(FuzzySearchTests, NormalizeAgreesWithTheStepByStepFoldForEveryCharacterInContext) {
    const std::pair<std::u32string, std::u32string> contexts[] = {
        {U"", U""},
        {U"A", U"\u0301"},        // ASCII base, accent after
        {U"\u1100", U"\u1161"},   // Hangul leading consonant ... vowel
        {U"\u0BC6", U"\u0BBE"},   // Tamil vowel sign halves
        {U"e ", U"\u0345\u0316"}, // blank before, marks to reorder after
    };
    std::vector<char32_t> characters;
    for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
        if (c < 0xD800 || c > 0xDFFF) {
            characters.push_back(c);
        }
    }
    for (const auto& [first, last] : std::vector<std::pair<char32_t, char32_t>>{
             {0x10400, 0x1044F}, {0x1D15E, 0x1D16D}, {0x1F1E6, 0x1F1FF}, {0x1F3FB, 0x1F3FF}, {0x2F800, 0x2F80F}}) {
        for (char32_t c = first; c <= last; ++c) {
            characters.push_back(c);
        }
    }
    int failures = 0;
    for (const char32_t c : characters) {
        for (const auto& [before, after] : contexts) {
            const std::string text = Text::toUtf8(before + c + after);
            const std::string expected = referenceFold(text);
            if (FuzzySearch::normalize(text) != expected && ++failures <= 10) {
                ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c) << " in context " << text;
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(FuzzySearchTests, MatchesWhenNeedleCharactersOccurInOrder) {
    struct Case {
        const char* needle;
        const char* haystack;
        bool matches;
    };
    const Case cases[] = {
        {"", "", true},
        {"", "abc", true},
        {"a", "", false},
        {"abc", "xabcx", true},
        {"abc", "axbxc", true},
        {"abd", "abc", false},
        {"ac", "abc", true},
        {"ca", "abc", false},
        {"aa", "a", false}, // each haystack character serves once
        {"aa", "aba", true},
        {"A", "a", false}, // nothing is folded here
        {"ab", "a中b", true},
        {"你世", "你好世界", true},
        {"界世", "你好世界", false},
        {"한어", "한국어", true},
        {"é", "cafe\u0301", true}, // canonically equivalent characters are equal
        {"e\u0301", "café", true},
        {"e", "cafe\u0301", false}, // the accented character is not an e
        {"K", "\u212A", true},      // the Kelvin sign is canonically K
        {"\n", "\r\n", false},      // CR LF is one character
        {"\r\n", "a\r\nb", true},
        {"👍🏽", "a👍🏽b", true},
        {"👍", "👍🏽", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FuzzySearch::matches(c.needle, c.haystack), c.matches) << c.needle << " in " << c.haystack;
    }
    EXPECT_TRUE(FuzzySearch::matches(FuzzySearch::normalize("A"), FuzzySearch::normalize("a")));
}

// Characters by the break iterator, each in composed form, and the greedy walk.
std::vector<std::string> referenceCharacters(const std::string& text) {
    static const std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        return std::unique_ptr<icu::BreakIterator>(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    }();
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    iterator->setText(unicode);
    std::vector<std::string> characters;
    int32_t start = iterator->first();
    for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE; start = end, end = iterator->next()) {
        std::string character;
        unicode.tempSubStringBetween(start, end).toUTF8String(character);
        characters.push_back(Text::nfc(character));
    }
    return characters;
}

bool referenceMatches(const std::string& needle, const std::string& haystack) {
    const std::vector<std::string> wanted = referenceCharacters(needle);
    std::size_t found = 0;
    for (const std::string& character : referenceCharacters(haystack)) {
        if (found < wanted.size() && character == wanted[found]) {
            ++found;
        }
    }
    return found == wanted.size();
}

// matches() walks plain text code point by code point and leaves the rest to the break
// iterator; random strings of troublesome pieces check that both ways agree with the
// plain definition.
TEST(FuzzySearchTests, MatchesAgreesWithCharacterByCharacterComparisonOnRandomText) {
    const std::string pieces[] = {
        "a",  "b",      "A",      "é", "e\u0301",    "\u0301", "\r",     "\n", "\r\n",   " ",      "中",
        "한", "\u1100", "\u1161", "👍", "\U0001F3FD", "\u200D", "\u212A", "K",  "\u0BC6", "\u0BBE",
    };
    std::mt19937 random(20240611);
    const auto randomText = [&](int maximumPieces) {
        std::string text;
        const int count = std::uniform_int_distribution<int>(0, maximumPieces)(random);
        for (int i = 0; i < count; ++i) {
            text += pieces[std::uniform_int_distribution<std::size_t>(0, std::size(pieces) - 1)(random)];
        }
        return text;
    };
    int failures = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string needle = randomText(3);
        const std::string haystack = randomText(8);
        if (FuzzySearch::matches(needle, haystack) != referenceMatches(needle, haystack) && ++failures <= 10) {
            ADD_FAILURE() << "needle \"" << needle << "\" haystack \"" << haystack << "\"";
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(FuzzySearchTests, SourceApplicationMatchesAContiguousRunOfTheFoldedName) {
    struct Case {
        const char* query;
        std::optional<std::string> name;
        bool matches;
    };
    const Case cases[] = {
        {"", "Text Edit", false},       {"edit", std::nullopt, false},   {"edit", "", false},
        {"edit", "Text Edit", true},    {"textedit", "Text Edit", true}, {"txt", "Text Edit", false},
        {"cafe", "Café Browser", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FuzzySearch::matchesSourceApplication(c.query, c.name), c.matches)
            << c.query << " in " << c.name.value_or("(none)");
    }
}

ClipboardRecord numberedTextRecord(int n, std::string text, std::optional<std::string> application = std::nullopt) {
    return testing::recordFixture(uuid(n), ClipboardKind::text, text, text, std::nullopt, std::nullopt,
                                  std::move(application));
}

std::vector<int> idsOf(const std::vector<ClipboardRecord>& records) {
    std::vector<int> ids;
    for (const ClipboardRecord& record : records) {
        ids.push_back(record.id.bytes[15]);
    }
    return ids;
}

TEST(FuzzySearchTests, FilterRanksExactThenContainingThenOtherMatchesThenSourceApplication) {
    const std::vector<ClipboardRecord> records = {
        numberedTextRecord(1, "say hello"),
        numberedTextRecord(2, "Hello"),
        numberedTextRecord(3, "h-e-l-l-o"),
        numberedTextRecord(4, "nothing here", "Hello App"),
        numberedTextRecord(5, "hello there", "Hello App"), // text and application: listed once
        numberedTextRecord(6, "unrelated"),
    };
    EXPECT_EQ(idsOf(FuzzySearch::filter(records, "hello")), (std::vector<int>{2, 1, 5, 3, 4}));
    EXPECT_EQ(FuzzySearch::filter(records, " \n\t"), records);
}

TEST(FuzzySearchTests, FilterSearchesPreviewTextAndUrlButRanksByTheMainText) {
    ClipboardRecord link =
        testing::recordFixture(uuid(1), ClipboardKind::link, "Docs", std::nullopt, "https://example.com/rust");
    ClipboardRecord imageOnly = testing::recordFixture(uuid(2), ClipboardKind::image, "rust");
    ClipboardRecord longText = numberedTextRecord(3, "trust me");
    longText.preview = "preview";
    // The link is found through its URL and ranked by it (contains "rust");
    // the image has only a preview, which equals the query.
    EXPECT_EQ(idsOf(FuzzySearch::filter({link, imageOnly, longText}, "RUST")), (std::vector<int>{2, 1, 3}));
}

} // namespace
} // namespace tavrilune
