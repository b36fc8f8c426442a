#include "core/capture/TextGlyphPlacement.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/support/Text.h"

namespace tavrilune {
namespace {

using TextGlyphPlacement::LineInk;
using TextGlyphPlacement::Span;

// Ink of `strength` pixels in each column of the given spans, none elsewhere, over
// columns [0, width).
LineInk inkOf(int width, const std::vector<Span>& glyphs, int strength = 6) {
    LineInk ink{0, std::vector<int>(static_cast<std::size_t>(width), 0)};
    for (const Span& glyph : glyphs) {
        for (int x = glyph.left; x < glyph.right; ++x) {
            ink.columns[static_cast<std::size_t>(x)] = strength;
        }
    }
    return ink;
}

// A word as the engine read it: each symbol with the columns the engine gave it.
TextWord engineWord(const std::vector<std::pair<std::string, Span>>& symbols, int spacesBefore = 1) {
    TextWord result;
    result.spacesBefore = spacesBefore;
    for (const auto& [text, span] : symbols) {
        result.symbols.push_back({{span.left, 0, span.right - span.left, 28}, text});
    }
    result.box = result.symbols.front().box;
    return result;
}

std::vector<Span> spansOf(const TextLine& line) {
    std::vector<Span> spans;
    for (const TextWord& word : line.words) {
        for (const TextSymbol& symbol : word.symbols) {
            spans.push_back({symbol.box.x, symbol.box.x + symbol.box.width});
        }
    }
    return spans;
}

TEST(TextGlyphPlacement, CJKCharactersTakeTheirInkWhereTheEnginesBoxesStrayAndRunOn) {
    // 截图文字 at 28 px: four cells of 28, the third in two parts (文 stands in for 讠只).
    const std::vector<Span> glyphs{{1, 27}, {29, 55}, {57, 64}, {66, 83}, {85, 111}};
    const LineInk ink = inkOf(130, glyphs);
    // 图's box runs on to the end of the line; 文 and 字 sit 10 px right of their glyphs.
    const TextLine line{
        {0, 0, 120, 28},
        {engineWord({{"截", {0, 26}}, {"图", {29, 120}}}, 0), engineWord({{"文", {68, 94}}, {"字", {94, 120}}}, 0)}};
    const std::vector<Span> expected{{1, 27}, {29, 55}, {57, 83}, {85, 111}};
    EXPECT_EQ(TextGlyphPlacement::place(ink, 28, line), expected);

    const TextLine placed = TextGlyphPlacement::placed(ink, line);
    EXPECT_EQ(spansOf(placed), expected);
    EXPECT_EQ(placed.words[1].box, (TextPixelBox{57, 0, 54, 28}));
    EXPECT_EQ(placed.words[0].symbols[1].box.height, 28) << "as tall as the line";
    EXPECT_EQ(placed.box, (TextPixelBox{1, 0, 110, 28}));
}

TEST(TextGlyphPlacement, LettersFollowTheirUsualWidthsInsideTheWordTheEnginePlaced) {
    // "panel" at 20 px: the engine has the word's ends right and n, e, l a letter early.
    const std::vector<Span> glyphs{{2, 11}, {14, 22}, {25, 34}, {37, 46}, {49, 51}};
    const TextLine line{
        {0, 0, 52, 23},
        {engineWord({{"p", {2, 11}}, {"a", {14, 22}}, {"n", {19, 29}}, {"e", {25, 34}}, {"l", {37, 51}}}, 0)}};
    EXPECT_EQ(TextGlyphPlacement::place(inkOf(60, glyphs), 23, line), glyphs);
}

TEST(TextGlyphPlacement, TouchingLettersShareTheirRunCutAtItsFaintestColumn) {
    // "rn" drawn as one run, faintest at column 8; then "m" on its own.
    LineInk ink = inkOf(40, {{0, 20}, {24, 36}});
    ink.columns[8] = 1;
    const TextLine line{{0, 0, 36, 20},
                        {engineWord({{"r", {0, 7}}, {"n", {9, 20}}}, 0), engineWord({{"m", {24, 36}}})}};
    EXPECT_EQ(TextGlyphPlacement::place(ink, 20, line), (std::vector<Span>{{0, 8}, {8, 20}, {24, 36}}));
}

TEST(TextGlyphPlacement, InkNoSymbolNeedsIsLeftAndWithoutInkTheEnginesBoxesFollowOneAnother) {
    // An icon's ink before the text, which the engine did not read.
    const TextLine line{{30, 0, 40, 28}, {engineWord({{"截", {30, 56}}, {"图", {58, 120}}}, 0)}};
    EXPECT_EQ(TextGlyphPlacement::place(inkOf(130, {{0, 22}, {31, 57}, {59, 85}}), 28, line),
              (std::vector<Span>{{31, 57}, {59, 85}}));

    const TextLine overlapping{{0, 0, 60, 28}, {engineWord({{"a", {0, 30}}, {"b", {20, 40}}, {"c", {40, 40}}}, 0)}};
    EXPECT_EQ(TextGlyphPlacement::place(LineInk{0, std::vector<int>(60, 0)}, 28, overlapping),
              (std::vector<Span>{{0, 20}, {20, 40}, {40, 41}}));
}

TEST(TextGlyphPlacement, TellsFullWidthCharactersFromOthers) {
    for (const char* wide : {"截", "テ", "한", "，", "Ａ"}) {
        EXPECT_TRUE(TextGlyphPlacement::isWide(wide)) << wide;
    }
    for (const char* narrow : {"a", "2", ",", "é", ""}) {
        EXPECT_FALSE(TextGlyphPlacement::isWide(narrow)) << narrow;
    }
}

} // namespace
} // namespace tavrilune
