#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QRect>

#include <gtest/gtest.h>

namespace tavrilune::testing {

// A tile of random pixels in two colours that xsetroot paints over the whole root from
// its top-left corner, so that every root pixel is known.
struct RootPattern {
    static constexpr int side = 64;
    static constexpr QRgb foreground = 0x2040c0;
    static constexpr QRgb background = 0xe0a010;
    std::vector<std::uint8_t> bits = std::vector<std::uint8_t>(side * side / 8);

    explicit RootPattern(std::uint32_t seed) {
        std::mt19937 generator(seed);
        for (std::uint8_t& byte : bits) {
            byte = static_cast<std::uint8_t>(generator());
        }
    }

    // The root pixel at (x, y).
    QRgb pixel(int x, int y) const {
        const bool set = (bits[(y % side) * side / 8 + (x % side) / 8] >> (x % 8)) & 1;
        return set ? foreground : background;
    }

    // Writes the tile as an X bitmap into `folder` and paints the root with it.
    bool paint(const std::filesystem::path& folder) const {
        const std::filesystem::path path = folder / "tile.xbm";
        {
            // The reader wants the values on a line after the opening brace.
            std::ofstream file(path);
            file << "#define tile_width " << side << "\n#define tile_height " << side
                 << "\nstatic unsigned char tile_bits[] = {\n";
            for (std::size_t i = 0; i < bits.size(); ++i) {
                file << (i == 0 ? "" : ", ") << "0x" << std::hex << static_cast<int>(bits[i]);
            }
            file << "};\n";
        }
        return QProcess::execute("xsetroot", {"-bitmap", QString::fromStdString(path.string()), "-fg",
                                              QColor(foreground).name(), "-bg", QColor(background).name()}) == 0;
    }

    // Whether the picture is the root's pixels in `rect`, the unused byte aside.
    ::testing::AssertionResult shownIn(const QImage& picture, const QRect& rect) const {
        if (picture.size() != rect.size()) {
            return ::testing::AssertionFailure() << "size " << picture.width() << "x" << picture.height();
        }
        for (int y = 0; y < rect.height(); ++y) {
            for (int x = 0; x < rect.width(); ++x) {
                if ((picture.pixel(x, y) & 0xffffffu) != pixel(rect.x() + x, rect.y() + y)) {
                    return ::testing::AssertionFailure() << "pixel " << x << "," << y << " differs";
                }
            }
        }
        return ::testing::AssertionSuccess();
    }
};

} // namespace tavrilune::testing
