#pragma once

#include <cstdint>
#include <random>

#include <QImage>

namespace tavrilune::testing {

// A tall page of text-like lines from a seed: each 20-row line on a tint of its own with
// dark glyph blocks of random size, so no two lines look alike. Opaque RGB32.
inline QImage scrollingPage(int width, int height, std::uint32_t seed) {
    QImage image(width, height, QImage::Format_RGB32);
    std::mt19937 random(seed);
    const auto pick = [&](int lowest, int highest) {
        return lowest + static_cast<int>(random() % static_cast<std::uint32_t>(highest - lowest + 1));
    };
    for (int top = 0; top < height; top += 20) {
        const QRgb tint = qRgb(pick(200, 255), pick(200, 255), pick(200, 255));
        for (int y = top; y < std::min(height, top + 20); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            std::fill(row, row + width, tint);
        }
        for (int x = pick(2, 12); x < width - 12; x += pick(8, 14)) {
            const QRgb ink = qRgb(pick(0, 90), pick(0, 90), pick(0, 90));
            const int first = top + pick(2, 8);
            const int last = std::min(height - 1, first + pick(3, 10));
            const int right = x + pick(2, 7);
            for (int y = first; y <= last; ++y) {
                auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
                std::fill(row + x, row + right, ink);
            }
        }
    }
    return image;
}

} // namespace tavrilune::testing
