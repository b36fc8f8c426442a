#include "core/capture/TextAnalysis.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/support/Text.h"

namespace tavrilune {
namespace {

// A word of one 10 × 20 px symbol per code point, starting at `left` on the row at `top`.
TextWord gridWord(const std::string& text, int left, int top, int spacesBefore) {
    TextWord result;
    result.spacesBefore = spacesBefore;
    const std::u32string codePoints = Text::toUtf32(text);
    for (std::size_t index = 0; index < codePoints.size(); ++index) {
        result.symbols.push_back(
            {{left + static_cast<int>(index) * 10, top, 10, 20}, Text::toUtf8(codePoints.substr(index, 1))});
    }
    result.box = {left, top, static_cast<int>(codePoints.size()) * 10, 20};
    return result;
}

TextLine line(std::vector<TextWord> words) {
    TextLine result;
    result.box = words.front().box;
    const TextPixelBox& last = words.back().box;
    result.box.width = last.x + last.width - result.box.x;
    result.words = std::move(words);
    return result;
}

// "Hello 世界" over "截图文字  OCR2024 x": the engine spaced 世界 and 文字 apart, put two
// blanks before OCR and none between "OCR" and "2024".
TextAnalysis sample() {
    return TextAnalysis(400, 100,
                        {line({gridWord("Hello", 0, 0, 0), gridWord("世界", 60, 0, 1)}),
                         line({gridWord("截图", 0, 40, 0), gridWord("文字", 30, 40, 1), gridWord("OCR", 70, 40, 2),
                               gridWord("2024", 100, 40, 0), gridWord("x", 150, 40, 1)})});
}

TEST(TextAnalysis, SelectsSymbolsInReadingOrderWithTheEnginesSpacingExceptBetweenCJK) {
    const TextAnalysis analysis = sample();
    ASSERT_EQ(analysis.symbolCount(), 7u + 12u);
    EXPECT_EQ(analysis.transcript(), "Hello 世界\n截图文字  OCR2024 x");

    struct Case {
        std::size_t first;
        std::size_t last;
        std::string text;
    };
    const std::vector<Case> cases{
        {0, 4, "Hello"},
        {4, 5, "o 世"},           // Latin to CJK: the engine's blank stays
        {5, 7, "世界\n截"},       // CJK neighbours join; lines break
        {7, 0, "Hello 世界\n截"}, // either order
        {8, 10, "图文字"},        // two CJK words join although the engine spaced them
        {10, 11, "字  O"},        // CJK to Latin keeps both of the engine's blanks
        {13, 14, "R2"},           // no blank where the engine set none
        {18, 99, "x"},            // past the end is the last symbol
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(analysis.text(c.first, c.last), c.text);
    }
    EXPECT_EQ(analysis.symbol(5).text, "世");
    EXPECT_EQ(analysis.lineOfSymbol(7), 1u);
}

TEST(TextAnalysis, TranscriptIsTrimmedAndEmptyWithoutText) {
    const TextAnalysis padded(100, 40,
                              {line({gridWord(" ", 0, 0, 0), gridWord("a", 20, 0, 1), gridWord("\n", 40, 0, 1)})});
    EXPECT_EQ(padded.transcript(), "a");
    EXPECT_EQ(padded.text(0, 2), "  a \n");

    const TextAnalysis blank(100, 40, {});
    EXPECT_EQ(blank.transcript(), "");
    EXPECT_EQ(blank.symbolCount(), 0u);
    EXPECT_EQ(blank.text(0, 5), "");
    EXPECT_EQ(blank.symbolAt(1, 1), std::nullopt);
    EXPECT_EQ(blank.nearestSymbol(1, 1), std::nullopt);
}

TEST(TextAnalysis, APressFindsTheSymbolOfTheLineItIsNearAndADragTheNearestSymbol) {
    const TextAnalysis analysis = sample();
    // Reach off a 20 px line: 8 px (0.4 of its height).
    struct Case {
        const char* what;
        double x;
        double y;
        std::optional<std::string> pressed;
        std::optional<std::string> dragged;
    };
    const std::vector<Case> cases{
        {"on a glyph", 65, 10, "世", "世"},
        {"on the middle of the last glyph", 155, 50, "x", "x"},
        {"in a gap between words, nearer the next", 56, 5, "世", "世"},
        {"a few pixels before a line's first glyph", -4, 50, "截", "截"},
        {"a few pixels after a line's last glyph", 166, 45, "x", "x"},
        {"just above a line", 12, -3, "e", "e"},
        {"between the lines, beyond reach of both", 5, 30, std::nullopt, "H"},
        {"far beyond a line's end", 300, 10, std::nullopt, "界"},
        {"far below the last line", 12, 99, std::nullopt, "图"},
        {"far above the first line", 75, -50, std::nullopt, "界"},
        {"far left of a line", -40, 45, std::nullopt, "截"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto textOf = [&](std::optional<std::size_t> index) {
            return index ? std::optional(analysis.symbol(*index).text) : std::nullopt;
        };
        EXPECT_EQ(textOf(analysis.symbolAt(c.x, c.y)), c.pressed);
        EXPECT_EQ(textOf(analysis.nearestSymbol(c.x, c.y)), c.dragged);
    }
}

TEST(TextAnalysis, AGlyphBoxThatRunsOnOverItsNeighboursDoesNotTakeTheirMiddles) {
    // 图's box runs on to the end of the line, over 文 and 字.
    TextLine runOn = line({gridWord("截图文字", 0, 0, 0)});
    runOn.words[0].symbols[1].box.width = 40;
    const TextAnalysis analysis(100, 40, {runOn});
    EXPECT_EQ(analysis.symbol(*analysis.nearestSymbol(25, 10)).text, "文");
    EXPECT_EQ(analysis.symbol(*analysis.nearestSymbol(35, 10)).text, "字");
    EXPECT_EQ(analysis.symbol(*analysis.nearestSymbol(15, 10)).text, "图");
}

TEST(TextAnalysis, ASelectionIsShadedAsOneBandALineFromItsFirstSymbolToItsLast) {
    const TextAnalysis analysis = sample();
    // "lo 世界" on the first line, "截图文" on the second, either way round.
    const std::vector<TextPixelBox> bands{{30, 0, 50, 20}, {0, 40, 40, 20}};
    EXPECT_EQ(analysis.selectionBands(3, 9), bands);
    EXPECT_EQ(analysis.selectionBands(9, 3), bands);
    EXPECT_EQ(analysis.selectionBands(8, 8), (std::vector<TextPixelBox>{{10, 40, 10, 20}}));
    EXPECT_EQ(TextAnalysis(10, 10, {}).selectionBands(0, 3), std::vector<TextPixelBox>());
}

} // namespace
} // namespace tavrilune
