#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tavrilune {

// A rectangle of image pixels: origin at the image's top-left corner, y growing down.
struct TextPixelBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const TextPixelBox&, const TextPixelBox&) = default;
};

// One character as the engine read it (one code point, or a few that belong together).
struct TextSymbol {
    TextPixelBox box;
    std::string text;

    friend bool operator==(const TextSymbol&, const TextSymbol&) = default;
};

struct TextWord {
    TextPixelBox box;
    std::vector<TextSymbol> symbols;
    // The blanks the engine set between this word and the one before it on its line;
    // 0 for a line's first word.
    int spacesBefore = 0;

    friend bool operator==(const TextWord&, const TextWord&) = default;
};

struct TextLine {
    TextPixelBox box;
    std::vector<TextWord> words;

    friend bool operator==(const TextLine&, const TextLine&) = default;
};

// The text recognised in one image: its lines in reading order, each with its words and
// their symbols, every piece with its box in the image's pixels. Symbols are numbered in
// reading order (line by line, word by word); a selection is the run of symbols between
// two of those numbers.
class TextAnalysis {
public:
    TextAnalysis(int imageWidth, int imageHeight, std::vector<TextLine> lines);

    int imageWidth() const { return imageWidth_; }
    int imageHeight() const { return imageHeight_; }
    const std::vector<TextLine>& lines() const { return lines_; }

    // The whole text with white space and line breaks trimmed from both ends.
    const std::string& transcript() const { return transcript_; }

    std::size_t symbolCount() const { return positions_.size(); }
    const TextSymbol& symbol(std::size_t index) const;
    // The line a symbol belongs to.
    std::size_t lineOfSymbol(std::size_t index) const { return positions_.at(index).line; }

    // The symbols from `first` to `last`, both included and in either order, as text:
    // "\n" between lines; within a line nothing between two CJK characters, otherwise
    // the blanks the engine put between the words. Untrimmed. Indices past the end are
    // clamped; an analysis without symbols gives "".
    std::string text(std::size_t first, std::size_t last) const;

    // The symbol a press at (x, y) in image pixels anchors at: the nearest symbol of the
    // line the press is on, a press a little beside the line's first or last glyph, or
    // just above or below it, counting as on it; nothing farther off every line.
    std::optional<std::size_t> symbolAt(double x, double y) const;
    // The symbol a drag that has reached (x, y) extends to: the nearest symbol of the
    // nearest line; nothing only without symbols.
    std::optional<std::size_t> nearestSymbol(double x, double y) const;

    // What the selection of the symbols from `first` to `last` (either order, clamped as
    // in text()) covers: one band for each line it touches, from the left of its first
    // selected symbol to the right of its last, as tall as the line.
    std::vector<TextPixelBox> selectionBands(std::size_t first, std::size_t last) const;

    // How far off a line a press still lands on it: this part of the line's height, and
    // at least this many pixels.
    static constexpr double pressReachOfHeight = 0.4;
    static constexpr double pressReachMinimum = 6;

private:
    struct Position {
        std::size_t line = 0;
        std::size_t word = 0;
        std::size_t symbol = 0;
    };

    std::size_t nearestInLine(std::size_t line, double x) const;
    std::optional<std::size_t> nearestLine(double x, double y, bool withinReach) const;

    int imageWidth_ = 0;
    int imageHeight_ = 0;
    std::vector<TextLine> lines_;
    std::vector<Position> positions_;
    // Index of each line's first symbol, and one past the last line's last symbol.
    std::vector<std::size_t> lineStarts_;
    std::string transcript_;
};

} // namespace tavrilune
