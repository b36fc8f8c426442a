#include "core/capture/TextAnalysis.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/support/Text.h"

namespace tavrilune {
namespace {

// A word of one 10 × 20 px symbol per code point, starting at `left` on the row at `top`.
TextWord word(const std::string& text, int left, int top, int spacesBefore) {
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
                        {line({word("Hello", 0, 0, 0), word("世界", 60, 0, 1)}),
                         line({word("截图", 0, 40, 0), word("文字", 30, 40, 1), word("OCR", 70, 40, 2),
                               word("2024", 100, 40, 0), word("x", 150, 40, 1)})});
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
    const TextAnalysis padded(100, 40, {line({word(" ", 0, 0, 0), word("a", 20, 0, 1), word("\n", 40, 0, 1)})});
    EXPECT_EQ(padded.transcript(), "a");
    EXPECT_EQ(padded.text(0, 2), "  a \n");

    const TextAnalysis blank(100, 40, {});
    EXPECT_EQ(blank.transcript(), "");
    EXPECT_EQ(blank.symbolCount(), 0u);
    EXPECT_EQ(blank.text(0, 5), "");
    EXPECT_EQ(blank.symbolAt(1, 1), std::nullopt);
    EXPECT_EQ(blank.nearestSymbol(1, 1), std::nullopt);
}

TEST(TextAnalysis, FindsThePressedSymbolOnALineAndTheNearestSymbolForADrag) {
    const TextAnalysis analysis = sample();
    // On a glyph, in the gap between words (nearer the next), and off every line.
    EXPECT_EQ(analysis.symbolAt(62, 5), 5u);
    EXPECT_EQ(analysis.symbolAt(56, 5), 5u);
    EXPECT_EQ(analysis.symbolAt(5, 30), std::nullopt);
    EXPECT_EQ(analysis.symbolAt(500, 5), std::nullopt);

    // A drag goes to the nearest line, then the nearest symbol on it.
    EXPECT_EQ(analysis.nearestSymbol(500, 5), 6u);
    EXPECT_EQ(analysis.nearestSymbol(12, 33), 8u);
    EXPECT_EQ(analysis.nearestSymbol(-40, 99), 7u);
    EXPECT_EQ(analysis.nearestSymbol(75, -50), 6u);
}

} // namespace
} // namespace tavrilune
