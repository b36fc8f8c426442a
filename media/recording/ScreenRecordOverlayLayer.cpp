#include "media/recording/ScreenRecordOverlayLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/frame.h>
}

namespace tavrilune {

namespace {

// BT.709 in limited range: luma spans 219 steps above 16, chroma 224 around 128. Each
// is linear in R, G, B, so a colour blended in RGB blends the same way in YUV.
constexpr double kRed = 0.2126;
constexpr double kBlue = 0.0722;
constexpr double kGreen = 1 - kRed - kBlue;
constexpr double kLumaScale = 219.0 / 255;
constexpr double kChromaScale = 224.0 / 255;

struct Painted {
    double luma = 0;     // what the painted colour adds to luma above 16
    double blue = 0;     // ... to Cb around 128
    double red = 0;      // ... to Cr around 128
    double coverage = 0; // its alpha, 0...1
};

// One premultiplied BGRA pixel.
Painted painted(const std::uint8_t* pixel) {
    const double b = pixel[0];
    const double g = pixel[1];
    const double r = pixel[2];
    Painted result;
    result.luma = kLumaScale * (kRed * r + kGreen * g + kBlue * b);
    result.blue = kChromaScale * (0.5 * b - (kRed * r + kGreen * g) / (2 * (1 - kBlue)));
    result.red = kChromaScale * (0.5 * r - (kGreen * g + kBlue * b) / (2 * (1 - kRed)));
    result.coverage = pixel[3] / 255.0;
    return result;
}

std::uint8_t toByte(double value) { return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

} // namespace

ScreenRecordOverlayLayer::ScreenRecordOverlayLayer(int width, int height)
    : width_(width), height_(height), bytes_(static_cast<std::size_t>(width) * height * 4, 0) {}

bool ScreenRecordOverlayLayer::rowIsClear(int y) const {
    const std::uint8_t* row = bytes_.data() + static_cast<std::size_t>(y) * bytesPerRow();
    std::uint64_t any = 0;
    for (int x = 0; x < width_; x += 2) {
        std::uint64_t two = 0;
        std::memcpy(&two, row + x * 4, sizeof two);
        any |= two;
    }
    return any == 0;
}

bool ScreenRecordOverlayLayer::blockIsClear(int x, int y) const {
    std::uint64_t upper = 0;
    std::uint64_t lower = 0;
    std::memcpy(&upper, bytes_.data() + (static_cast<std::size_t>(y) * width_ + x) * 4, sizeof upper);
    std::memcpy(&lower, bytes_.data() + (static_cast<std::size_t>(y + 1) * width_ + x) * 4, sizeof lower);
    return (upper | lower) == 0;
}

void ScreenRecordOverlayLayer::composite(AVFrame& frame) {
    // Rows go in pairs and columns in pairs: each 2 × 2 block shares one chroma sample,
    // which takes the block's mean of what was painted.
    for (int y = 0; y + 1 < height_; y += 2) {
        if (rowIsClear(y) && rowIsClear(y + 1)) {
            continue;
        }
        for (int x = 0; x + 1 < width_; x += 2) {
            if (blockIsClear(x, y)) {
                continue;
            }
            double blue = 0;
            double red = 0;
            double uncovered = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const Painted paint =
                        painted(bytes_.data() + (static_cast<std::size_t>(y + dy) * width_ + x + dx) * 4);
                    std::uint8_t& luma = frame.data[0][(y + dy) * frame.linesize[0] + x + dx];
                    luma = toByte(16 + paint.luma + (1 - paint.coverage) * (luma - 16));
                    blue += paint.blue / 4;
                    red += paint.red / 4;
                    uncovered += (1 - paint.coverage) / 4;
                }
            }
            std::uint8_t& cb = frame.data[1][(y / 2) * frame.linesize[1] + x / 2];
            std::uint8_t& cr = frame.data[2][(y / 2) * frame.linesize[2] + x / 2];
            cb = toByte(128 + blue + uncovered * (cb - 128));
            cr = toByte(128 + red + uncovered * (cr - 128));
        }
        std::memset(bytes_.data() + static_cast<std::size_t>(y) * bytesPerRow(), 0,
                    static_cast<std::size_t>(bytesPerRow()) * 2);
    }
}

} // namespace tavrilune
