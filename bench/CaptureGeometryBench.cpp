// The per-event work of the capture overlay: redrawing a long pen stroke (plain and
// wavy) and the colour picker's 82 samples of a 4K frozen screen.

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/capture/PickedColorSampling.h"
#include "core/capture/ScreenshotPenGeometry.h"

namespace tavrilune {
namespace {

// A meandering stroke of `count` points, 20,000 points long in total.
std::vector<ScreenshotPoint> stroke(int count) {
    std::vector<ScreenshotPoint> points;
    points.reserve(static_cast<std::size_t>(count));
    double x = 0;
    double y = 0;
    for (int i = 0; i < count; ++i) {
        points.push_back({x, y});
        const double heading = std::sin(i * 0.01) * 1.2;
        x += 2 * std::cos(heading);
        y += 2 * std::sin(heading);
    }
    return points;
}

void PenStrokePoints(benchmark::State& state) {
    const auto points = stroke(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(ScreenshotPenGeometry::strokePoints(points, 3));
    }
}
BENCHMARK(PenStrokePoints)->Arg(10000)->Unit(benchmark::kMicrosecond);

void PenWavePoints(benchmark::State& state) {
    const auto points = stroke(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(ScreenshotPenGeometry::wavePoints(points, 3, false));
    }
}
BENCHMARK(PenWavePoints)->Arg(10000)->Unit(benchmark::kMicrosecond);

void PickerSamples82(benchmark::State& state, int width, int height) {
    // BGRX, as an X server hands out a 24-bit-depth screen.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 2654435761u >> 24);
    }
    PixelBufferView image;
    image.width = width;
    image.height = height;
    image.bytesPerRow = static_cast<std::size_t>(width) * 4;
    image.alphaInfo = PixelBufferView::AlphaInfo::noneSkipFirst;
    image.byteOrder = PixelBufferView::ByteOrder::little32;
    image.bytes = bytes;
    image.colorSpace = PixelBufferView::ColorSpace{PixelBufferView::ColorModel::rgb, false};

    // A gamma and matrix step of the size a real display-to-sRGB match takes.
    const PickedColorSampling::ColorConversion convert = [](std::span<const double> c, PixelBufferView::ColorModel) {
        const auto linear = [](double v) { return std::pow(v, 2.2); };
        const double r = linear(c[0]), g = linear(c[1]), b = linear(c[2]);
        const auto encode = [](double v) { return std::pow(std::clamp(v, 0.0, 1.0), 1 / 2.2); };
        return std::optional<std::array<double, 3>>{
            {encode(0.95 * r + 0.05 * g), encode(0.02 * r + 0.96 * g + 0.02 * b), encode(0.01 * g + 0.99 * b)}};
    };
    const PickedColorSampling::DrawingFallback fallback = [](std::int64_t, std::int64_t) {
        return std::optional<std::array<double, 4>>{};
    };
    const ScreenshotRect frame{0, 0, width / 2.0, height / 2.0};
    double x = 100;
    for (auto _ : state) {
        x = x > frame.width - 10 ? 10 : x + 7.3;
        benchmark::DoNotOptimize(PickedColorSampling::preview(image, frame, Point{x, 500}, convert, fallback));
    }
}
BENCHMARK_CAPTURE(PickerSamples82, 3840x2160, 3840, 2160)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tavrilune
