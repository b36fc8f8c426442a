// The per-frame image work of a scrolling capture (row features of a narrow registration
// buffer, the overlap search between two of them, the placement of a frame of a page that
// repeats) and the final join of a capture at the height limit, on synthetic text-like frames.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/capture/scrolling/ScrollingCaptureFrameBuffer.h"
#include "core/capture/scrolling/ScrollingCaptureOverlap.h"
#include "core/capture/scrolling/ScrollingCapturePolicy.h"
#include "core/capture/scrolling/ScrollingCaptureRowFeatures.h"
#include "core/capture/scrolling/ScrollingCaptureStitcher.h"
#include "core/capture/scrolling/fftw/PhaseCorrelationRegistrar.h"
#include "tests/core/capture/scrolling/ScrollingTestPages.h"

namespace tavrilune {
namespace {

// Rows of short dark strokes on a light background, each stroke a few rows tall, as text is.
std::vector<std::uint8_t> textRows(std::int64_t width, std::int64_t height, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * height * 4), 240);
    for (std::int64_t top = 0; top < height; top += 16) {
        for (std::int64_t x = 0; x < width; x += 2 + static_cast<std::int64_t>(random() % 6)) {
            const std::int64_t first = top + 2 + static_cast<std::int64_t>(random() % 6);
            const std::int64_t last = first + 2 + static_cast<std::int64_t>(random() % 7);
            for (std::int64_t y = first; y <= last && y < height; ++y) {
                std::uint8_t* pixel = rgba.data() + (y * width + x) * 4;
                pixel[0] = pixel[1] = pixel[2] = static_cast<std::uint8_t>(random() % 80);
            }
        }
    }
    return rgba;
}

ScrollingCapturePixelBuffer rowsOf(const std::vector<std::uint8_t>& page, std::int64_t width, std::int64_t top,
                                   std::int64_t rows) {
    const auto begin = page.begin() + top * width * 4;
    return ScrollingCapturePixelBuffer(width, rows, std::vector<std::uint8_t>(begin, begin + rows * width * 4));
}

void BM_RowFeatures_96x2000(benchmark::State& state) {
    const ScrollingCapturePixelBuffer buffer(96, 2000, textRows(96, 2000, 1));
    for (auto _ : state) {
        benchmark::DoNotOptimize(ScrollingCaptureRowFeatures::make(buffer, 8));
    }
}
BENCHMARK(BM_RowFeatures_96x2000)->Unit(benchmark::kMicrosecond);

// Scrolled by 300 rows, so neither quick test answers and both passes run in full.
void BM_AlignFeatures_1080Rows8Bands(benchmark::State& state) {
    const auto page = textRows(96, 1380, 2);
    const auto canvas = ScrollingCaptureRowFeatures::make(rowsOf(page, 96, 0, 1080), 8);
    const auto next = ScrollingCaptureRowFeatures::make(rowsOf(page, 96, 300, 1080), 8);
    using namespace ScrollingCapturePolicy;
    for (auto _ : state) {
        const auto alignment =
            ScrollingCaptureOverlap::alignFeatures(canvas, next, 1080, 1080, maxRowFeatureError, minNovelFraction,
                                                   maxNovelFraction, minPeakMargin, minOverlapFraction);
        if (alignment != ScrollingCaptureAlignment::extendDown(300)) {
            state.SkipWithError("the frames were not placed 300 rows apart");
            return;
        }
    }
}
BENCHMARK(BM_AlignFeatures_1080Rows8Bands)->Unit(benchmark::kMicrosecond);

// A 1920 × 1080 view of lines that repeat every 13 lines but for a marker line's number, the
// second frame `scroll` rows on from the first: every period fits it as well but for the
// marker's digits, so its place is settled on the full rows, frame and page as the capture
// keeps them.
void placeFrameOfRepeatingLines(benchmark::State& state, std::int64_t scroll, ScrollingCaptureAlignment expected) {
    constexpr std::int64_t kRows = 1080;
    const auto page = scrollingtest::markedLines(200, 1920, 20, 13);
    const auto first = std::make_shared<const ScrollingCapturePixelBuffer>(page.frame(0, kRows));
    const auto next = std::make_shared<const ScrollingCapturePixelBuffer>(page.frame(scroll, kRows));
    const ScrollingCaptureFrameRows firstRows(*first);
    const ScrollingCaptureFrameRows nextRows(*next);
    PhaseCorrelationRegistrar registrar;
    for (auto _ : state) {
        state.PauseTiming();
        auto buffer = ScrollingCaptureFrameBuffer::armed(1920, kRows);
        buffer.take(first, firstRows.registration(ScrollingCapturePolicy::featureDownsampleWidth), registrar);
        state.ResumeTiming();
        const auto result =
            buffer.take(next, nextRows.registration(ScrollingCapturePolicy::featureDownsampleWidth), registrar);
        // What the capture kept goes back once as it ends, never while a frame is placed.
        state.PauseTiming();
        buffer = {};
        state.ResumeTiming();
        if (result.alignment != expected) {
            state.SkipWithError("the frame was placed otherwise");
            return;
        }
    }
}

// A wheel notch on: the marker falls into place.
void BM_PlaceFrame_RepeatingLines1920x1080_Notch(benchmark::State& state) {
    placeFrameOfRepeatingLines(state, 105, ScrollingCaptureAlignment::extendDown(105));
}
BENCHMARK(BM_PlaceFrame_RepeatingLines1920x1080_Notch)->Unit(benchmark::kMillisecond);

// Five periods on, past any overlap: a frame that only looks like the last one taken, which
// no marker places, after every look-alike was tried.
void BM_PlaceFrame_RepeatingLines1920x1080_FivePeriodsOn(benchmark::State& state) {
    placeFrameOfRepeatingLines(state, 5 * 13 * 20, ScrollingCaptureAlignment::unmatched());
}
BENCHMARK(BM_PlaceFrame_RepeatingLines1920x1080_FivePeriodsOn)->Unit(benchmark::kMillisecond);

// The start of a capture, which the user waits on: the first frame of a page of numbered
// lines taken whole, then four frames a wheel notch on each, placed and their strips kept.
// What the capture kept goes back once as it ends, outside the figure: release_ms.
void BM_StartCapture_NumberedLines1920x1080_FiveFrames(benchmark::State& state) {
    constexpr std::int64_t kRows = 1080;
    constexpr std::int64_t kNotch = 105;
    const auto page = scrollingtest::numberedLines(80, 1920, 20);
    std::vector<std::shared_ptr<const ScrollingCapturePixelBuffer>> frames;
    for (std::int64_t top = 0; top <= 4 * kNotch; top += kNotch) {
        frames.push_back(std::make_shared<const ScrollingCapturePixelBuffer>(page.frame(top, kRows)));
    }
    PhaseCorrelationRegistrar registrar;
    double releaseMilliseconds = 0;
    for (auto _ : state) {
        auto buffer = ScrollingCaptureFrameBuffer::armed(1920, kRows);
        for (const auto& frame : frames) {
            const auto result = buffer.take(
                frame, ScrollingCaptureFrameRows(*frame).registration(ScrollingCapturePolicy::featureDownsampleWidth),
                registrar);
            if (frame != frames.front() && result.alignment != ScrollingCaptureAlignment::extendDown(kNotch)) {
                state.SkipWithError("a frame was placed otherwise");
                return;
            }
        }
        state.PauseTiming();
        const auto began = std::chrono::steady_clock::now();
        // As a capture ends: its parts' room goes to the next one.
        buffer.giveParts();
        buffer = {};
        releaseMilliseconds +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
        state.ResumeTiming();
    }
    state.counters["release_ms"] = releaseMilliseconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StartCapture_NumberedLines1920x1080_FiveFrames)->Unit(benchmark::kMillisecond);

std::int64_t peakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::int64_t>(usage.ru_maxrss) * 1024;
}

constexpr std::int64_t kJoinWidth = 1920;
constexpr std::int64_t kJoinRows = ScrollingCapturePolicy::maxOutputHeight;

// Parts of 40 to 160 rows up to the height limit.
std::vector<ScrollingCapturePixelBuffer> trustedParts(std::mt19937& random) {
    std::vector<ScrollingCapturePixelBuffer> parts;
    for (std::int64_t rows = 0; rows < kJoinRows;) {
        const std::int64_t height = std::min<std::int64_t>(kJoinRows - rows, 40 + random() % 121);
        parts.emplace_back(kJoinWidth, height,
                           std::vector<std::uint8_t>(static_cast<std::size_t>(kJoinWidth * height * 4), 200));
        rows += height;
    }
    return parts;
}

// The parts are moved into the join. The peak resident size may grow by one output at
// most: the join never holds a second copy of the rows. The peak is measured on a join
// before the timed ones, while the process has not yet reached it; that join also takes
// the first touch of memory new to the process, which on some virtual machines costs
// several times the copy, so the figure is a capture finished in a running program.
void BM_AssembleTrustedParts_16384Rows1920Wide(benchmark::State& state) {
    const std::int64_t outputBytes = kJoinWidth * kJoinRows * 4;
    std::mt19937 random(3);
    auto firstParts = trustedParts(random);
    const std::int64_t before = peakResidentBytes();
    benchmark::DoNotOptimize(ScrollingCaptureStitcher::assembleTrustedParts(std::move(firstParts), kJoinRows));
    const std::int64_t peakGrowth = peakResidentBytes() - before;
    for (auto _ : state) {
        state.PauseTiming();
        auto parts = trustedParts(random);
        state.ResumeTiming();
        auto result = ScrollingCaptureStitcher::assembleTrustedParts(std::move(parts), kJoinRows);
        benchmark::DoNotOptimize(result.image.rgba().data());
        state.PauseTiming();
        result.image = ScrollingCapturePixelBuffer(1, 1, {0, 0, 0, 0});
        state.ResumeTiming();
    }
    state.counters["peakGrowthMiB"] = static_cast<double>(peakGrowth) / (1 << 20);
    state.counters["outputMiB"] = static_cast<double>(outputBytes) / (1 << 20);
    if (peakGrowth > outputBytes + (outputBytes / 50)) {
        state.SkipWithError("the join held more than one output in memory");
    }
}
BENCHMARK(BM_AssembleTrustedParts_16384Rows1920Wide)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
} // namespace tavrilune
