#pragma once

// What the benchmarks of screen recording share: the cores they may use and a picture
// that looks like a screen.

#include <sched.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavrilune::bench {

// Two cores, as a busy desktop leaves a recording; threads started later inherit it.
inline void pinToTwoCores()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    CPU_SET(0, &cores);
    CPU_SET(1, &cores);
    sched_setaffinity(0, sizeof cores, &cores);
}

// A white page with lines of dark "words" of varying length, tall enough to scroll.
inline std::vector<std::uint8_t> textPage(int width, int height)
{
    std::vector<std::uint8_t> page(static_cast<std::size_t>(width) * height * 4, 255);
    std::uint32_t seed = 7;
    for (int line = 0; line * 24 + 20 < height; ++line) {
        int x = 40;
        while (x < width - 80) {
            seed = seed * 1664525u + 1013904223u;
            const int word = 20 + static_cast<int>(seed >> 26);
            for (int y = line * 24 + 6; y < line * 24 + 18; ++y) {
                for (int dx = 0; dx < word && x + dx < width; ++dx) {
                    if (((dx * 7 + y * 3) & 3) != 0) {
                        std::uint8_t* pixel = page.data() + (static_cast<std::size_t>(y) * width + x + dx) * 4;
                        pixel[0] = pixel[1] = pixel[2] = 30;
                    }
                }
            }
            x += word + 8;
        }
    }
    return page;
}

} // namespace tavrilune::bench
