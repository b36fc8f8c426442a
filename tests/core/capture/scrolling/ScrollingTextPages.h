#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include "tests/core/capture/scrolling/ScrollingTestPages.h"

namespace tavrilune::scrollingtest {

// How a page of text is drawn: the face, its size in pixels (9 pt is 12 px on a 96-dpi
// desktop, 10 pt 13, 11 pt 15, 16 pt 21), the view's width and its line spacing.
struct TextStyle {
    const char* family = "DejaVu Sans Mono";
    int pixelSize = 13;
    std::int64_t width = 458;
    // Rows between line tops; 0 for the font's own line spacing.
    int pitch = 0;
};

// Fonts need an application; one on the offscreen platform serves the whole test program.
inline void ensureFonts() {
    if (QGuiApplication::instance() != nullptr) {
        return;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "tavrilune_tests";
    static char* argv[] = {name, nullptr};
    static const auto application = std::make_unique<QGuiApplication>(argc, argv);
}

// The lines as a text view draws them with a real font: grey-scale antialiased glyphs in
// dark ink on white, one line below the other at the font's spacing. Frames cut from it at
// any row are what a view scrolled to that row shows, as a view scrolls whole pixels.
inline Page renderedText(const std::vector<std::string>& lines, const TextStyle& style) {
    ensureFonts();
    QFont font(QString::fromLatin1(style.family));
    font.setPixelSize(style.pixelSize);
    font.setHintingPreference(QFont::PreferFullHinting);
    const QFontMetrics metrics(font);
    const int pitch = style.pitch > 0 ? style.pitch : metrics.lineSpacing();
    const int margin = 4;
    const auto height = static_cast<int>(lines.size()) * pitch + 2 * margin;
    QImage image(static_cast<int>(style.width), height, QImage::Format_RGBA8888);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(QColor(30, 30, 30));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const int baseline = margin + static_cast<int>(i) * pitch + metrics.ascent();
            painter.drawText(6, baseline, QString::fromStdString(lines[i]));
        }
    }
    Page page(style.width, height);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint8_t*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            page.set(x, y, {row[x * 4], row[x * 4 + 1], row[x * 4 + 2]});
        }
    }
    return page;
}

// "line 01 alpha beta" … : lines alike but for their numbers.
inline std::vector<std::string> numberedText(int count, const char* format = "line %02d alpha beta") {
    std::vector<std::string> lines;
    for (int n = 1; n <= count; ++n) {
        char line[96];
        std::snprintf(line, sizeof line, format, n);
        lines.emplace_back(line);
    }
    return lines;
}

// "alpha beta gamma" on every line but every `period`-th, "== marker N ==".
inline std::vector<std::string> markedText(int count, int period) {
    std::vector<std::string> lines;
    for (int n = 1; n <= count; ++n) {
        lines.push_back(n % period == 0 ? "== marker " + std::to_string(n / period) + " ==" : "alpha beta gamma");
    }
    return lines;
}

// Numbered lines with lines first … last all one text.
inline std::vector<std::string> blockText(int count, int first, int last) {
    std::vector<std::string> lines = numberedText(count, "row %03d  numbered line");
    for (int n = first; n <= last; ++n) {
        lines[static_cast<std::size_t>(n - 1)] = "alpha beta gamma delta";
    }
    return lines;
}

// Running prose of lines of varying length.
inline std::vector<std::string> proseText(int count) {
    static const char* const kWords[] = {"the",    "capture", "of",    "a",    "page", "scrolls", "under",
                                         "region", "while",   "lines", "come", "into", "view",    "and",
                                         "every",  "frame",   "shows", "most", "what", "before",  "was"};
    std::vector<std::string> lines;
    std::uint32_t state = 7;
    for (int n = 0; n < count; ++n) {
        std::string line;
        const int words = 4 + static_cast<int>(state % 6);
        for (int w = 0; w < words; ++w) {
            state = state * 1103515245U + 12345U;
            line += std::string(kWords[(state >> 16) % (sizeof kWords / sizeof *kWords)]) + " ";
        }
        lines.push_back(line);
    }
    return lines;
}

// A terminal pager's numbered listing: "    12  numbered line of text".
inline std::vector<std::string> terminalText(int count) { return numberedText(count, "%6d  numbered line of text"); }

} // namespace tavrilune::scrollingtest
