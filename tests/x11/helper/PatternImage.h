#pragma once

#include <cstdint>
#include <random>

#include <QImage>

namespace tavrilune::testing {

// Random pixels from a seed, as the pattern window shows them: RGB32 whose unused top
// byte is 0, which is how a depth-24 X server hands the pixels back.
inline QImage randomPattern(int width, int height, std::uint32_t seed) {
    QImage image(width, height, QImage::Format_RGB32);
    std::mt19937 generator(seed);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            row[x] = generator() & 0x00ffffffu;
        }
    }
    return image;
}

} // namespace tavrilune::testing
