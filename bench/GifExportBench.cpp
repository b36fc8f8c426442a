// GIF export of a spooled recording and the spool's cost per frame. Frames are
// screen-like: a page of text scrolling, a window moving over it, a pointer.

#include <sched.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <thread>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "app/capture/recording/ScreenRecordFrameSpool.h"
#include "app/capture/recording/ScreenRecordGIFImage.h"
#include "core/support/FileSystem.h"
#include "core/support/Uuid.h"
#include "media/gif/ScreenRecordGIFExport.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;

void pinToOneCore() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    CPU_SET(0, &cores);
    sched_setaffinity(0, sizeof cores, &cores);
}

fs::path scratchFolder() {
    char pattern[] = "/tmp/tavrilune-gif-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    return pattern;
}

// Frame i of a recording of the given size.
QImage screenFrame(int width, int height, int i) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const int scroll = (i * 4) % 24;
    for (int line = 0; line * 24 - scroll < height; ++line) {
        const int y = line * 24 - scroll + 6;
        for (int x = 30, word = line * 7; x < width - 60; x += 30 + word % 40, word += 13) {
            painter.fillRect(x, y, 20 + word % 40, 10, QColor(40, 40, 40));
        }
    }
    const int windowX = (i * 3) % std::max(1, width - width / 3);
    painter.fillRect(windowX, height / 4, width / 3, height / 3, QColor(60, 120, 200));
    painter.fillRect(windowX, height / 4, width / 3, 16, QColor(90, 90, 90));
    painter.fillRect((i * 7) % width, (i * 5) % height, 8, 12, Qt::black);
    return image;
}

void BM_GifExport_800x450_900frames(benchmark::State& state) {
    constexpr int frames = 900;
    constexpr int fps = 15;
    const fs::path folder = scratchFolder();
    PosixFileSystem files;
    RandomUuidSource uuids;
    ScreenRecordFrameSpoolResult spool{{}, folder / "Tavrilune-GIF-BENCH"};
    files.createDirectories(spool.directory, 0700);
    for (int i = 0; i < frames; ++i) {
        const auto prepared = ScreenRecordGIFPixels::prepare(screenFrame(800, 450, i), 800);
        const fs::path path = spool.directory / fmt::format("{:06d}.raw", i);
        files.writeAtomically(path, std::string_view(reinterpret_cast<const char*>(prepared->pixels), prepared->size),
                              0600);
        spool.frames.push_back(
            {path, double(i) / fps, prepared->width, prepared->height, prepared->bytesPerRow, prepared->bitmapInfo});
    }
    pinToOneCore();
    for (auto _ : state) {
        ScreenRecordExporter::exportGIF(files, uuids, spool, fps, folder / "bench.gif", {},
                                        ScreenRecordGIFPixels::decodeImageFile, {});
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(double(frames) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["realtime_ratio"] =
        benchmark::Counter(double(frames) / fps * double(state.iterations()), benchmark::Counter::kIsRate);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}
BENCHMARK(BM_GifExport_800x450_900frames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Preparing and writing one captured 1920 × 1080 frame through the spool.
void BM_SpoolAppend_1920x1080(benchmark::State& state) {
    const fs::path folder = scratchFolder();
    PosixFileSystem files;
    RandomUuidSource uuids;
    ScreenRecordFrameSpool spool(files, uuids, folder);
    std::vector<QImage> images;
    for (int i = 0; i < 8; ++i) {
        images.push_back(screenFrame(1920, 1080, i));
    }
    int i = 0;
    for (auto _ : state) {
        spool.frameGate().tryAcquire();
        spool.appendReserved(images[static_cast<std::size_t>(i++ % 8)], 0, 800);
        while (spool.frameGate().inFlightCount() != 0) {
            std::this_thread::yield();
        }
    }
    spool.cancel();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}
BENCHMARK(BM_SpoolAppend_1920x1080)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(30)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

} // namespace
} // namespace tavrilune
