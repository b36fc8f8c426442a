#include "core/capture/TextAnalysis.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/capture/TextGlyphPlacement.h"
#include "core/support/Text.h"

namespace tavrilune {

namespace {

bool endsWithCJK(const std::string& text) {
    const std::u32string codePoints = Text::toUtf32(text);
    return !codePoints.empty() && TextGlyphPlacement::isWide(codePoints.back());
}

bool startsWithCJK(const std::string& text) {
    const std::u32string codePoints = Text::toUtf32(text);
    return !codePoints.empty() && TextGlyphPlacement::isWide(codePoints.front());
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

// The symbol whose box is nearest x; among boxes that hold x alike, the one whose middle
// is nearest.
std::size_t TextAnalysis::nearestInLine(std::size_t line, double x) const {
    std::size_t best = lineStarts_[line];
    std::pair<double, double> bestDistance{std::numeric_limits<double>::infinity(), 0};
    for (std::size_t index = lineStarts_[line]; index < lineStarts_[line + 1]; ++index) {
        const TextPixelBox& box = symbol(index).box;
        const std::pair<double, double> distance{distanceOutside(x, box.x, box.width),
                                                 std::abs(x - (box.x + box.width / 2.0))};
        if (distance < bestDistance) {
            best = index;
            bestDistance = distance;
        }
    }
    return best;
}

// The line nearest the point, first by height, then along it; with `reach`, only a line
// whose box, grown by the reach, holds the point.
std::optional<std::size_t> TextAnalysis::nearestLine(double x, double y, bool withinReach) const {
    std::optional<std::size_t> bestLine;
    std::pair<double, double> bestDistance;
    for (std::size_t line = 0; line < lines_.size(); ++line) {
        if (lineStarts_[line] == lineStarts_[line + 1]) {
            continue;
        }
        const TextPixelBox& box = lines_[line].box;
        const std::pair<double, double> distance{distanceOutside(y, box.y, box.height),
                                                 distanceOutside(x, box.x, box.width)};
        const double reach = std::max(pressReachMinimum, pressReachOfHeight * box.height);
        if (withinReach && (distance.first > reach || distance.second > reach)) {
            continue;
        }
        if (!bestLine || distance < bestDistance) {
            bestLine = line;
            bestDistance = distance;
        }
    }
    return bestLine;
}

std::optional<std::size_t> TextAnalysis::symbolAt(double x, double y) const {
    const std::optional<std::size_t> line = nearestLine(x, y, true);
    return line ? std::optional(nearestInLine(*line, x)) : std::nullopt;
}

std::optional<std::size_t> TextAnalysis::nearestSymbol(double x, double y) const {
    const std::optional<std::size_t> line = nearestLine(x, y, false);
    return line ? std::optional(nearestInLine(*line, x)) : std::nullopt;
}

std::vector<TextPixelBox> TextAnalysis::selectionBands(std::size_t first, std::size_t last) const {
    std::vector<TextPixelBox> bands;
    if (positions_.empty()) {
        return bands;
    }
    first = std::min(first, positions_.size() - 1);
    last = std::min(last, positions_.size() - 1);
    if (first > last) {
        std::swap(first, last);
    }
    for (std::size_t index = first; index <= last;) {
        const std::size_t line = positions_[index].line;
        const std::size_t end = std::min(last + 1, lineStarts_[line + 1]);
        int left = std::numeric_limits<int>::max();
        int right = std::numeric_limits<int>::min();
        for (std::size_t at = index; at < end; ++at) {
            const TextPixelBox& box = symbol(at).box;
            left = std::min(left, box.x);
            right = std::max(right, box.x + box.width);
        }
        const TextPixelBox& lineBox = lines_[line].box;
        bands.push_back({left, lineBox.y, right - left, lineBox.height});
        index = end;
    }
    return bands;
}

} // namespace tavrilune
