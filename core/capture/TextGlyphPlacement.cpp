#include "core/capture/TextGlyphPlacement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include "core/support/Text.h"

namespace tavrilune::TextGlyphPlacement {

namespace {

// The ink of a full-width character, of its punctuation and the narrowest and widest of
// other characters, as fractions of the line's height.
constexpr double kWideInk = 0.86;
constexpr double kWidePunctuationInk = 0.22;
constexpr double kNarrowInkMinimum = 0.12;
constexpr double kNarrowInkMaximum = 0.9;
// The part of a letter's advance its ink covers.
constexpr double kNarrowInkOfAdvance = 0.8;
// An engine box wider than this many line heights has run on past its character.
constexpr double kWideOverrun = 1.3;
constexpr double kNarrowOverrun = 1.0;
// How far one character may spread over runs of ink, and how many touching characters
// one run may hold.
constexpr std::size_t kMostRunsPerSymbol = 8;
constexpr std::size_t kMostSharingARun = 4;
// Costs, in line heights of misplacement: leaving a run to no character, cutting a run
// between touching characters, and gaps inside a character beyond what its own parts
// leave: a full-width character is often two parts side by side (识 is 讠 and 只), a
// letter is one stroke but for a column the threshold lost.
constexpr double kSkipCost = 0.8;
constexpr double kShareCost = 0.35;
constexpr double kWideInnerGap = 0.3;
constexpr double kNarrowInnerGap = 0.05;
constexpr double kInnerGapWeight = 2;

struct Run {
    int start = 0;
    int end = 0;
};

// What the engine says about one symbol: where its middle is, how wide its ink should
// be and how much that width counts.
struct Expected {
    double centre = 0;
    double width = 0;
    double widthWeight = 0;
    double innerGap = 0;
    std::size_t word = 0;
    Span engine;
};

bool isPunctuation(const std::string& text) {
    const std::u32string codePoints = Text::toUtf32(text);
    return !codePoints.empty() && u_ispunct(static_cast<UChar32>(codePoints.front()));
}

// The advance of a character in a common sans-serif face, in ems: the engine's boxes put
// the words well enough, the letters inside them only roughly, so the places of the
// letters come from their usual widths instead.
double advanceOf(char32_t c) {
    if (isWide(c)) {
        return 1;
    }
    static constexpr double lower[26] = {0.556, 0.556, 0.5,   0.556, 0.556, 0.278, 0.556, 0.556, 0.222,
                                         0.222, 0.5,   0.222, 0.833, 0.556, 0.556, 0.556, 0.556, 0.333,
                                         0.5,   0.278, 0.556, 0.5,   0.722, 0.5,   0.5,   0.5};
    static constexpr double upper[26] = {0.667, 0.667, 0.722, 0.722, 0.667, 0.611, 0.778, 0.722, 0.278,
                                         0.5,   0.667, 0.556, 0.833, 0.722, 0.778, 0.667, 0.778, 0.722,
                                         0.667, 0.611, 0.722, 0.667, 0.944, 0.667, 0.667, 0.611};
    if (c >= U'a' && c <= U'z') {
        return lower[c - U'a'];
    }
    if (c >= U'A' && c <= U'Z') {
        return upper[c - U'A'];
    }
    if (c >= U'0' && c <= U'9') {
        return 0.556;
    }
    switch (c) {
    case U'.':
    case U',':
    case U':':
    case U';':
    case U'!':
    case U'\'':
    case U'|':
    case U'/': return 0.278;
    case U'(':
    case U')':
    case U'[':
    case U']':
    case U'-': return 0.333;
    case U'@': return 1;
    case U'%': return 0.889;
    case U'+':
    case U'=':
    case U'<':
    case U'>': return 0.584;
    default: return 0.556;
    }
}

std::vector<Expected> expectations(const TextLine& line, double height) {
    std::vector<Expected> expected;
    for (std::size_t word = 0; word < line.words.size(); ++word) {
        const std::vector<TextSymbol>& symbols = line.words[word].symbols;
        if (symbols.empty()) {
            continue;
        }
        // The word's extent by the engine, each box cut short where it ran on.
        double wordLeft = std::numeric_limits<double>::infinity();
        double wordRight = -std::numeric_limits<double>::infinity();
        std::vector<double> advances;
        double total = 0;
        for (const TextSymbol& symbol : symbols) {
            const bool wide = isWide(symbol.text);
            const double left = symbol.box.x;
            double right = static_cast<double>(symbol.box.x) + std::max(symbol.box.width, 1);
            if (right - left > (wide ? kWideOverrun : kNarrowOverrun) * height) {
                right = left + (wide ? kWideInk : 0.5) * height;
            }
            wordLeft = std::min(wordLeft, left);
            wordRight = std::max(wordRight, right);
            const std::u32string codePoints = Text::toUtf32(symbol.text);
            advances.push_back(codePoints.empty() ? 0.556 : advanceOf(codePoints.front()));
            total += advances.back();
        }
        const double scale = (wordRight - wordLeft) / total;
        double before = 0;
        for (std::size_t index = 0; index < symbols.size(); ++index) {
            const TextSymbol& symbol = symbols[index];
            const bool wide = isWide(symbol.text);
            const bool punctuation = isPunctuation(symbol.text);
            Expected item;
            item.centre = wordLeft + (before + advances[index] / 2) * scale;
            before += advances[index];
            item.word = word;
            item.engine = {symbol.box.x, symbol.box.x + std::max(symbol.box.width, 1)};
            item.innerGap = (wide ? kWideInnerGap : kNarrowInnerGap) * height;
            if (wide) {
                item.width = (punctuation ? kWidePunctuationInk : kWideInk) * height;
                item.widthWeight = punctuation ? 0.5 : 1;
            } else {
                item.width = std::clamp(advances[index] * scale * kNarrowInkOfAdvance, kNarrowInkMinimum * height,
                                        kNarrowInkMaximum * height);
                item.widthWeight = 0.3;
            }
            expected.push_back(item);
        }
    }
    return expected;
}

std::vector<Run> inkRuns(const LineInk& ink) {
    std::vector<Run> runs;
    for (std::size_t column = 0; column < ink.columns.size(); ++column) {
        if (ink.columns[column] <= 0) {
            continue;
        }
        const int x = ink.left + static_cast<int>(column);
        if (!runs.empty() && runs.back().end == x) {
            runs.back().end = x + 1;
        } else {
            runs.push_back({x, x + 1});
        }
    }
    return runs;
}

double fit(const Expected& expected, double left, double right, double innerGaps, double height) {
    return (std::abs((left + right) / 2 - expected.centre) +
            expected.widthWeight * std::abs(right - left - expected.width) + kInnerGapWeight * innerGaps) /
           height;
}

// The engine's spans in order: each starts no earlier than the one before ends.
std::vector<Span> engineSpans(const std::vector<Expected>& expected) {
    std::vector<Span> spans;
    int end = std::numeric_limits<int>::min();
    for (std::size_t index = 0; index < expected.size(); ++index) {
        Span span = expected[index].engine;
        span.left = std::max(span.left, end);
        if (index + 1 < expected.size()) {
            span.right = std::min(span.right, std::max(expected[index + 1].engine.left, span.left + 1));
        }
        span.right = std::max(span.right, span.left + 1);
        end = span.right;
        spans.push_back(span);
    }
    return spans;
}

// Cuts a run among touching characters in proportion to their widths, each cut moved to
// the faintest column near it.
using Parts = std::array<Span, kMostSharingARun>;

Parts splitRun(const LineInk& ink, const Run& run, const Expected* expected, std::size_t count) {
    double total = 0;
    for (std::size_t index = 0; index < count; ++index) {
        total += expected[index].width;
    }
    Parts parts{};
    int left = run.start;
    double share = 0;
    for (std::size_t index = 0; index < count; ++index) {
        share += expected[index].width;
        int right = run.end;
        if (index + 1 < count) {
            const double ideal = run.start + (run.end - run.start) * share / total;
            const int reach =
                std::max(1, static_cast<int>(0.25 * (run.end - run.start) * expected[index].width / total));
            const int lowest = left + 1;
            const int highest = run.end - static_cast<int>(count - index - 1);
            right = std::clamp(static_cast<int>(std::lround(ideal)), lowest, highest);
            int faintest = right;
            for (int x = std::max(lowest, right - reach); x <= std::min(highest, right + reach); ++x) {
                if (ink.columns[static_cast<std::size_t>(x - ink.left)] <
                    ink.columns[static_cast<std::size_t>(faintest - ink.left)]) {
                    faintest = x;
                }
            }
            right = faintest;
        }
        parts[index] = {left, right};
        left = right;
    }
    return parts;
}

} // namespace

bool isWide(char32_t codePoint) {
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

bool isWide(const std::string& text) {
    const std::u32string codePoints = Text::toUtf32(text);
    return !codePoints.empty() && isWide(codePoints.front());
}

std::vector<Span> place(const LineInk& ink, int lineHeight, const TextLine& line) {
    const double height = std::max(lineHeight, 1);
    const std::vector<Expected> expected = expectations(line, height);
    const std::vector<Run> runs = inkRuns(ink);
    const std::size_t symbols = expected.size();
    const std::size_t count = runs.size();
    if (symbols == 0 || count == 0) {
        return engineSpans(expected);
    }

    // cost[i][j]: the least cost of placing the first i symbols on the first j runs.
    // A step places one symbol on runs k..j-1, leaves run j-1 to nobody, or lets the
    // last few symbols of one word share run j-1.
    constexpr double infinite = std::numeric_limits<double>::infinity();
    struct Step {
        enum class Kind { none, skip, take, share } kind = Kind::none;
        std::size_t amount = 0;
    };
    const std::size_t width = count + 1;
    std::vector<double> cost((symbols + 1) * width, infinite);
    std::vector<Step> steps((symbols + 1) * width);
    const auto at = [width](std::size_t i, std::size_t j) { return i * width + j; };
    cost[at(0, 0)] = 0;
    for (std::size_t i = 0; i <= symbols; ++i) {
        for (std::size_t j = 1; j <= count; ++j) {
            const Run& last = runs[j - 1];
            double best = cost[at(i, j - 1)] + kSkipCost;
            Step step{Step::Kind::skip, 0};
            if (i > 0) {
                double gaps = 0;
                for (std::size_t k = j; k-- > 0 && j - k <= kMostRunsPerSymbol;) {
                    if (k + 1 < j) {
                        gaps += std::max(0.0, runs[k + 1].start - runs[k].end - expected[i - 1].innerGap);
                    }
                    const double candidate =
                        cost[at(i - 1, k)] + fit(expected[i - 1], runs[k].start, last.end, gaps, height);
                    if (candidate < best) {
                        best = candidate;
                        step = {Step::Kind::take, j - k};
                    }
                }
            }
            for (std::size_t sharing = 2; sharing <= kMostSharingARun && sharing <= i; ++sharing) {
                const std::size_t first = i - sharing;
                if (expected[first].word != expected[i - 1].word || cost[at(first, j - 1)] == infinite) {
                    continue;
                }
                double candidate = cost[at(first, j - 1)] + kShareCost * static_cast<double>(sharing - 1);
                if (last.end - last.start < static_cast<int>(sharing)) {
                    continue;
                }
                const Parts parts = splitRun(ink, last, &expected[first], sharing);
                for (std::size_t part = 0; part < sharing; ++part) {
                    candidate += fit(expected[first + part], parts[part].left, parts[part].right, 0, height);
                }
                if (candidate < best) {
                    best = candidate;
                    step = {Step::Kind::share, sharing};
                }
            }
            cost[at(i, j)] = best;
            steps[at(i, j)] = step;
        }
    }
    if (cost[at(symbols, count)] == infinite) {
        return engineSpans(expected);
    }

    std::vector<Span> spans(symbols);
    for (std::size_t i = symbols, j = count; i > 0 || j > 0;) {
        const Step& step = steps[at(i, j)];
        switch (step.kind) {
        case Step::Kind::skip: --j; break;
        case Step::Kind::take:
            spans[i - 1] = {runs[j - step.amount].start, runs[j - 1].end};
            --i;
            j -= step.amount;
            break;
        case Step::Kind::share: {
            const Parts parts = splitRun(ink, runs[j - 1], &expected[i - step.amount], step.amount);
            std::copy_n(parts.begin(), step.amount, spans.begin() + static_cast<std::ptrdiff_t>(i - step.amount));
            i -= step.amount;
            --j;
            break;
        }
        case Step::Kind::none: return engineSpans(expected);
        }
    }
    return spans;
}

TextLine placed(const LineInk& ink, const TextLine& line) {
    TextLine result = line;
    const std::vector<Span> spans = place(ink, line.box.height, line);
    std::size_t index = 0;
    int lineLeft = std::numeric_limits<int>::max();
    int lineRight = std::numeric_limits<int>::min();
    for (TextWord& word : result.words) {
        int left = std::numeric_limits<int>::max();
        int right = std::numeric_limits<int>::min();
        for (TextSymbol& symbol : word.symbols) {
            const Span& span = spans[index++];
            symbol.box = {span.left, line.box.y, span.right - span.left, line.box.height};
            left = std::min(left, span.left);
            right = std::max(right, span.right);
        }
        if (!word.symbols.empty()) {
            word.box = {left, line.box.y, right - left, line.box.height};
            lineLeft = std::min(lineLeft, left);
            lineRight = std::max(lineRight, right);
        }
    }
    if (lineLeft < lineRight) {
        result.box.x = lineLeft;
        result.box.width = lineRight - lineLeft;
    }
    return result;
}

} // namespace tavrilune::TextGlyphPlacement
