#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/capture/scrolling/ScrollingCaptureAlignment.h"
#include "core/capture/scrolling/ScrollingCapturePixelBuffer.h"

namespace tavrilune {

inline void PrintTo(const ScrollingCaptureAlignment& alignment, std::ostream* out) {
    static constexpr const char* kNames[] = {"extendDown", "extendUp", "identical", "contained", "unmatched"};
    *out << kNames[static_cast<int>(alignment.kind())];
    if (alignment.novelRows() != 0) {
        *out << "(" << alignment.novelRows() << ")";
    }
}

namespace scrollingtest {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};

// A tall image that frames are cut from. Every row carries its own index in the alpha
// bytes of its first three pixels, which no comparison reads, so a stitched image tells
// exactly which page rows it holds.
class Page {
public:
    Page(std::int64_t width, std::int64_t height) : width_(width), height_(height), rgba_(width * height * 4, 255) {
        for (std::int64_t y = 0; y < height; ++y) {
            std::uint8_t* row = rgba_.data() + y * width * 4;
            row[3] = static_cast<std::uint8_t>(y & 0xFF);
            row[7] = static_cast<std::uint8_t>((y >> 8) & 0xFF);
            row[11] = static_cast<std::uint8_t>((y >> 16) & 0xFF);
        }
    }

    std::int64_t width() const { return width_; }
    std::int64_t height() const { return height_; }

    void set(std::int64_t x, std::int64_t y, Rgb colour) {
        std::uint8_t* pixel = rgba_.data() + (y * width_ + x) * 4;
        pixel[0] = colour.r;
        pixel[1] = colour.g;
        pixel[2] = colour.b;
    }

    Rgb at(std::int64_t x, std::int64_t y) const {
        const std::uint8_t* pixel = rgba_.data() + (y * width_ + x) * 4;
        return {pixel[0], pixel[1], pixel[2]};
    }

    // Rows top ... top + rows − 1.
    ScrollingCapturePixelBuffer frame(std::int64_t top, std::int64_t rows) const {
        const auto begin = rgba_.begin() + top * width_ * 4;
        return ScrollingCapturePixelBuffer(width_, rows, std::vector<std::uint8_t>(begin, begin + rows * width_ * 4));
    }

private:
    std::int64_t width_;
    std::int64_t height_;
    std::vector<std::uint8_t> rgba_;
};

// The page row a buffer row was cut from.
inline std::int64_t pageRow(const ScrollingCapturePixelBuffer& buffer, std::int64_t y) {
    const std::uint8_t* row = buffer.row(y);
    return row[3] | (row[7] << 8) | (row[11] << 16);
}

// The page rows a buffer holds, top to bottom.
inline std::vector<std::int64_t> pageRows(const ScrollingCapturePixelBuffer& buffer) {
    std::vector<std::int64_t> rows;
    for (std::int64_t y = 0; y < buffer.height(); ++y) {
        rows.push_back(pageRow(buffer, y));
    }
    return rows;
}

inline ScrollingCapturePixelBuffer solid(std::int64_t width, std::int64_t height, Rgb colour) {
    std::vector<std::uint8_t> rgba;
    for (std::int64_t i = 0; i < width * height; ++i) {
        rgba.insert(rgba.end(), {colour.r, colour.g, colour.b, 255});
    }
    return ScrollingCapturePixelBuffer(width, height, std::move(rgba));
}

// A page of text-like lines (vertical and horizontal strokes of a few rows in dark ink on
// a light background, blank rows between lines), short flat colour bands and short runs
// of one line repeated, from a seed. Strokes span several rows, as glyphs do, so nearby
// offsets look alike and a coarse search can home in.
inline Page textPage(std::uint32_t seed, std::int64_t width, std::int64_t height) {
    std::mt19937 random(seed);
    const auto pick = [&](std::int64_t lowest, std::int64_t highest) {
        return lowest + static_cast<std::int64_t>(random() % static_cast<std::uint32_t>(highest - lowest + 1));
    };
    const Rgb background{246, 244, 238};
    Page page(width, height);
    std::int64_t y = 0;
    std::int64_t lastLineTop = -1;
    std::int64_t lastLineHeight = 0;
    const auto copyRow = [&](std::int64_t from, std::int64_t to) {
        for (std::int64_t x = 0; x < width; ++x) {
            page.set(x, to, page.at(x, from));
        }
    };
    while (y < height) {
        const std::int64_t kind = pick(0, 11);
        if (kind == 0) {
            const Rgb colour{static_cast<std::uint8_t>(pick(150, 250)), static_cast<std::uint8_t>(pick(150, 250)),
                             static_cast<std::uint8_t>(pick(150, 250))};
            for (std::int64_t end = std::min(height, y + pick(6, 24)); y < end; ++y) {
                for (std::int64_t x = 0; x < width; ++x) {
                    page.set(x, y, colour);
                }
            }
            continue;
        }
        if (kind == 1 && lastLineTop >= 0) {
            for (std::int64_t copies = pick(2, 3); copies > 0; --copies) {
                for (std::int64_t row = 0; row < lastLineHeight && y < height; ++row, ++y) {
                    copyRow(lastLineTop + row, y);
                }
            }
            continue;
        }
        const std::int64_t lineHeight = pick(12, 20);
        const Rgb ink{static_cast<std::uint8_t>(pick(10, 90)), static_cast<std::uint8_t>(pick(10, 90)),
                      static_cast<std::uint8_t>(pick(10, 90))};
        const std::int64_t top = y;
        for (std::int64_t row = 0; row < lineHeight && top + row < height; ++row) {
            for (std::int64_t x = 0; x < width; ++x) {
                page.set(x, top + row, background);
            }
        }
        for (std::int64_t cell = pick(0, 4); cell < width - 2;) {
            const std::int64_t cellWidth = pick(5, 9);
            for (std::int64_t strokes = pick(1, 3); strokes > 0; --strokes) {
                const bool horizontal = pick(0, 3) == 0;
                const std::int64_t first = pick(2, lineHeight - 5);
                const std::int64_t last = horizontal ? first + pick(0, 1) : pick(first + 2, lineHeight - 3);
                const std::int64_t left = cell + (horizontal ? 0 : pick(0, cellWidth - 2));
                const std::int64_t right = horizontal ? cell + cellWidth - 2 : left + pick(0, 1);
                for (std::int64_t row = first; row <= last && top + row < height; ++row) {
                    for (std::int64_t x = left; x <= right && x < width; ++x) {
                        page.set(x, top + row, ink);
                    }
                }
            }
            cell += cellWidth;
        }
        lastLineTop = top;
        lastLineHeight = std::min(lineHeight, height - top);
        y = top + lineHeight;
    }
    return page;
}

// The 5 × 7 glyph of a character of "line 0123456789: the quick brown fox", "alpha beta
// gamma" or "== marker ==", one string per row, '#' for ink; other characters are blank.
inline const std::array<std::string_view, 7>& glyph(char c) {
    struct Glyph {
        char c;
        std::array<std::string_view, 7> rows;
    };
    static const Glyph kGlyphs[] = {
        {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
        {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
        {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
        {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
        {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
        {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
        {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
        {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
        {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
        {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
        {':', {".....", "..#..", "..#..", ".....", "..#..", "..#..", "....."}},
        {'=', {".....", ".....", "#####", ".....", "#####", ".....", "....."}},
        {'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####"}},
        {'b', {"#....", "#....", "#.##.", "##..#", "#...#", "#...#", "####."}},
        {'c', {".....", ".....", ".###.", "#....", "#....", "#...#", ".###."}},
        {'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".###."}},
        {'g', {".....", ".....", ".####", "#...#", ".####", "....#", ".###."}},
        {'f', {"..##.", ".#..#", ".#...", "###..", ".#...", ".#...", ".#..."}},
        {'h', {"#....", "#....", "#.##.", "##..#", "#...#", "#...#", "#...#"}},
        {'i', {"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."}},
        {'k', {"#....", "#....", "#..#.", "#.#..", "##...", "#.#..", "#..#."}},
        {'l', {".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
        {'m', {".....", ".....", "##.#.", "#.#.#", "#.#.#", "#...#", "#...#"}},
        {'n', {".....", ".....", "#.##.", "##..#", "#...#", "#...#", "#...#"}},
        {'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."}},
        {'p', {".....", ".....", "####.", "#...#", "####.", "#....", "#...."}},
        {'q', {".....", ".....", ".####", "#...#", ".####", "....#", "....#"}},
        {'r', {".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."}},
        {'t', {".#...", ".#...", "###..", ".#...", ".#...", ".#..#", "..##."}},
        {'u', {".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#"}},
        {'w', {".....", ".....", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#."}},
        {'x', {".....", ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#"}},
    };
    static const std::array<std::string_view, 7> kBlank{".....", ".....", ".....", ".....", ".....", ".....", "....."};
    for (const Glyph& known : kGlyphs) {
        if (known.c == c) {
            return known.rows;
        }
    }
    return kBlank;
}

// Lines of text as a small terminal font draws them: dark ink on white at a pitch of `pitch`
// rows, glyphs 5 pixels wide with strokes of one pixel and two rows a dot.
inline Page textLines(const std::vector<std::string>& lines, std::int64_t width, std::int64_t pitch) {
    constexpr std::int64_t kRowsPerDot = 2;
    constexpr std::int64_t kAdvance = 7;
    const Rgb paper{250, 250, 248};
    const Rgb ink{28, 30, 34};
    Page page(width, static_cast<std::int64_t>(lines.size()) * pitch);
    for (std::int64_t y = 0; y < page.height(); ++y) {
        for (std::int64_t x = 0; x < width; ++x) {
            page.set(x, y, paper);
        }
    }
    for (std::size_t line = 0; line < lines.size(); ++line) {
        const std::int64_t top = static_cast<std::int64_t>(line) * pitch + (pitch - 7 * kRowsPerDot) / 2;
        const std::string& text = lines[line];
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto& rows = glyph(text[i]);
            for (std::int64_t gy = 0; gy < 7 * kRowsPerDot; ++gy) {
                for (std::int64_t gx = 0; gx < 5; ++gx) {
                    const std::int64_t x = 8 + static_cast<std::int64_t>(i) * kAdvance + gx;
                    if (x < width &&
                        rows[static_cast<std::size_t>(gy / kRowsPerDot)][static_cast<std::size_t>(gx)] == '#') {
                        page.set(x, top + gy, ink);
                    }
                }
            }
        }
    }
    return page;
}

// "line 0001: the quick brown fox" and on, so that every line looks like its neighbours but
// for its number, and a narrow view of the window, every few columns, misses most of the
// number; with `sameNumber` every line reads "line 0007: …" and no two can be told apart.
inline Page numberedLines(std::int64_t lines, std::int64_t width, std::int64_t pitch, bool sameNumber = false) {
    std::vector<std::string> text;
    for (std::int64_t line = 0; line < lines; ++line) {
        char words[64];
        std::snprintf(words, sizeof words, "line %04lld: the quick brown fox",
                      static_cast<long long>(sameNumber ? 7 : line + 1));
        text.emplace_back(words);
    }
    return textLines(text, width, pitch);
}

// "alpha beta gamma" on every line but every `period`-th, which reads "== marker N == ====…"
// with N counting the markers: a page that repeats every `period` lines but for the markers'
// digits, so only the marker lines tell one screenful from another.
inline Page markedLines(std::int64_t lines, std::int64_t width, std::int64_t pitch, std::int64_t period) {
    std::vector<std::string> text;
    for (std::int64_t line = 1; line <= lines; ++line) {
        text.push_back(line % period == 0 ? "== marker " + std::to_string(line / period) + " == =========="
                                          : "alpha beta gamma");
    }
    return textLines(text, width, pitch);
}

} // namespace scrollingtest
} // namespace tavrilune
