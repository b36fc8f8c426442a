#include "core/capture/TextAnalysis.h"

#include <algorithm>
#include <limits>
#include <utility>

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include "core/support/Text.h"

namespace tavrilune {

namespace {

// Han, kana, Hangul and Bopomofo, and the wide forms CJK text sets its punctuation in.
bool isCJK(char32_t codePoint) {
    const auto c = static_cast<UChar32>(codePoint);
    UErrorCode status = U_ZERO_ERROR;
    switch (uscript_getScript(c, &status)) {
    case USCRIPT_HAN:
    case USCRIPT_HIRAGANA:
    case USCRIPT_KATAKANA:
    case USCRIPT_HANGUL:
    case USCRIPT_BOPOMOFO: return true;
    default: break;
    }
    const auto width = u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH);
    return width == U_EA_WIDE || width == U_EA_FULLWIDTH;
}

bool endsWithCJK(const std::string& text) {
    const std::u32string codePoints = Text::toUtf32(text);
    return !codePoints.empty() && isCJK(codePoints.back());
}

bool startsWithCJK(const std::string& text) {
    const std::u32string codePoints = Text::toUtf32(text);
    return !codePoints.empty() && isCJK(codePoints.front());
}

// How far `value` lies outside [start, start + length); 0 inside.
double distanceOutside(double value, int start, int length) {
    if (value < start) {
        return start - value;
    }
    const double end = static_cast<double>(start) + length;
    if (value >= end) {
        return value - end;
    }
    return 0;
}

bool boxContains(const TextPixelBox& box, double x, double y) {
    return distanceOutside(x, box.x, box.width) == 0 && distanceOutside(y, box.y, box.height) == 0;
}

} // namespace

TextAnalysis::TextAnalysis(int imageWidth, int imageHeight, std::vector<TextLine> lines)
    : imageWidth_(imageWidth), imageHeight_(imageHeight), lines_(std::move(lines)) {
    for (std::size_t line = 0; line < lines_.size(); ++line) {
        lineStarts_.push_back(positions_.size());
        const auto& words = lines_[line].words;
        for (std::size_t word = 0; word < words.size(); ++word) {
            for (std::size_t symbol = 0; symbol < words[word].symbols.size(); ++symbol) {
                positions_.push_back({line, word, symbol});
            }
        }
    }
    lineStarts_.push_back(positions_.size());
    if (!positions_.empty()) {
        transcript_ = Text::trimmed(text(0, positions_.size() - 1));
    }
}

const TextSymbol& TextAnalysis::symbol(std::size_t index) const {
    const Position& at = positions_.at(index);
    return lines_[at.line].words[at.word].symbols[at.symbol];
}

std::string TextAnalysis::text(std::size_t first, std::size_t last) const {
    if (positions_.empty()) {
        return {};
    }
    first = std::min(first, positions_.size() - 1);
    last = std::min(last, positions_.size() - 1);
    if (first > last) {
        std::swap(first, last);
    }

    std::string result = symbol(first).text;
    for (std::size_t index = first + 1; index <= last; ++index) {
        const Position& before = positions_[index - 1];
        const Position& at = positions_[index];
        const std::string& piece = symbol(index).text;
        if (at.line != before.line) {
            result += '\n';
        } else if (at.word != before.word && !(endsWithCJK(symbol(index - 1).text) && startsWithCJK(piece))) {
            result.append(static_cast<std::size_t>(std::max(lines_[at.line].words[at.word].spacesBefore, 0)), ' ');
        }
        result += piece;
    }
    return result;
}

std::size_t TextAnalysis::nearestInLine(std::size_t line, double x) const {
    std::size_t best = lineStarts_[line];
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t index = lineStarts_[line]; index < lineStarts_[line + 1]; ++index) {
        const TextPixelBox& box = symbol(index).box;
        const double distance = distanceOutside(x, box.x, box.width);
        if (distance < bestDistance) {
            best = index;
            bestDistance = distance;
        }
    }
    return best;
}

std::optional<std::size_t> TextAnalysis::symbolAt(double x, double y) const {
    for (std::size_t line = 0; line < lines_.size(); ++line) {
        if (lineStarts_[line] != lineStarts_[line + 1] && boxContains(lines_[line].box, x, y)) {
            return nearestInLine(line, x);
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> TextAnalysis::nearestSymbol(double x, double y) const {
    std::optional<std::size_t> bestLine;
    std::pair<double, double> bestDistance;
    for (std::size_t line = 0; line < lines_.size(); ++line) {
        if (lineStarts_[line] == lineStarts_[line + 1]) {
            continue;
        }
        const TextPixelBox& box = lines_[line].box;
        const std::pair<double, double> distance{distanceOutside(y, box.y, box.height),
                                                 distanceOutside(x, box.x, box.width)};
        if (!bestLine || distance < bestDistance) {
            bestLine = line;
            bestDistance = distance;
        }
    }
    if (!bestLine) {
        return std::nullopt;
    }
    return nearestInLine(*bestLine, x);
}

} // namespace tavrilune
