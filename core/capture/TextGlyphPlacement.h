#pragma once

#include <string>
#include <vector>

#include "core/capture/TextAnalysis.h"

// Where the characters of a recognised line sit on the picture. The engine names the
// characters in order and roughly where they are, but its boxes stray by up to half a
// character and now and then run on to the end of the line. The line's own ink decides:
// its columns fall into runs of ink, and each character takes the runs nearest the place
// the engine gave it, with the width a character of its kind has.
namespace tavrilune::TextGlyphPlacement {

// Whether a character is set full width: Han, kana, Hangul, Bopomofo and the wide forms
// CJK text sets its punctuation in. A text is wide when its first character is.
bool isWide(char32_t codePoint);
bool isWide(const std::string& text);

// The ink of a line: `columns[i]` counts the text pixels in column `left + i`.
struct LineInk {
    int left = 0;
    std::vector<int> columns;
};

// Columns [left, right) of the picture.
struct Span {
    int left = 0;
    int right = 0;

    friend bool operator==(const Span&, const Span&) = default;
};

// The columns each symbol of `line` covers, one span per symbol in reading order, in
// order and not overlapping; `lineHeight` is the height of the line's text in pixels.
// Where the ink cannot tell (none at all, or fewer runs than characters can share), the
// engine's own boxes, cut short where they overrun the next symbol.
std::vector<Span> place(const LineInk& ink, int lineHeight, const TextLine& line);

// The line with each symbol's box moved onto its span and given the line's height, and
// the words' and the line's boxes made to hold their symbols.
TextLine placed(const LineInk& ink, const TextLine& line);

} // namespace tavrilune::TextGlyphPlacement
