// The live MP4 writer on screen-like frames, and the mixdown of a recording's two sound
// tracks. Frames are a page of text scrolling 4 px a frame with a 300 × 200 window
// moving over it and a pointer, drawn through the overlay path the recording uses;
// every frame waits for a gate slot instead of being dropped, so the wall time is what
// the writer needs. The process is pinned to two cores, as a busy desktop leaves them.

#include <sched.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <future>
#include <numbers>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/ScreenBenchSupport.h"
#include "core/support/FileSystem.h"
#include "core/support/Uuid.h"
#include "media/recording/ScreenRecordAudioMixdown.h"
#include "media/recording/ScreenRecordLiveEncoder.h"

namespace tavrilune {
namespace {

using bench::pageView;
using bench::pinToTwoCores;
using bench::scratchFolder;
using bench::textPage;
using bench::toneForFrame;
using bench::waitForSlot;
namespace fs = std::filesystem;
using AudioSource = ScreenRecordLiveEncoder::AudioSource;

constexpr int kScrollPerFrame = 4;
// The high-quality bit rate of a 1920 × 1080 recording at 60 frames per second.
constexpr std::int64_t kHighQuality1080p60 = 37'324'800;

void fillRect(std::uint8_t* bgra, int bytesPerRow, int width, int height, int left, int top, int w, int h,
              std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    for (int y = std::max(top, 0); y < std::min(top + h, height); ++y) {
        for (int x = std::max(left, 0); x < std::min(left + w, width); ++x) {
            std::uint8_t* pixel = bgra + static_cast<std::ptrdiff_t>(y) * bytesPerRow + x * 4;
            pixel[0] = blue;
            pixel[1] = green;
            pixel[2] = red;
        }
    }
}

void BM_LiveEncode(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const int fps = static_cast<int>(state.range(2));
    const std::int64_t bitrate = state.range(3);
    constexpr double seconds = 10;
    const int frames = static_cast<int>(seconds * fps);
    pinToTwoCores();

    const int pageHeight = height + frames * kScrollPerFrame;
    auto page = std::make_shared<const std::vector<std::uint8_t>>(textPage(width, pageHeight));
    const fs::path folder = scratchFolder("encoder-bench");
    PosixFileSystem files;
    const int samplesPerFrame = 48000 / fps;

    for (auto _ : state) {
        ScreenRecordLiveEncoder encoder(files);
        encoder.start(width, height, fps, bitrate, folder / "bench.mp4", {AudioSource::system});
        for (int i = 0; i < frames; ++i) {
            const PixelBuffer frame = pageView(page, width, height, i * kScrollPerFrame);
            const int windowX = (i * 6) % (width - 300);
            const int windowY = 100 + (i * 3) % (height - 300);
            const int pointerX = (i * 11) % width;
            const int pointerY = (i * 5) % height;
            waitForSlot(encoder);
            encoder.append(frame, double(i) / fps, [=](std::uint8_t* bgra, int bytesPerRow, int w, int h) {
                fillRect(bgra, bytesPerRow, w, h, windowX, windowY, 300, 200, 200, 120, 40);
                fillRect(bgra, bytesPerRow, w, h, windowX, windowY, 300, 24, 90, 90, 90);
                fillRect(bgra, bytesPerRow, w, h, pointerX, pointerY, 12, 18, 0, 0, 0);
            });
            encoder.appendAudio(toneForFrame(i, samplesPerFrame), AudioSource::system, double(i) / fps, 0);
        }
        std::promise<bool> done;
        encoder.finish([&](auto output, auto) { done.set_value(output.has_value()); });
        if (!done.get_future().get()) {
            state.SkipWithError("finish failed");
            break;
        }
    }
    state.counters["realtime_ratio"] =
        benchmark::Counter(seconds * double(state.iterations()), benchmark::Counter::kIsRate);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

void BM_LiveEncode_1920x1080_60fps(benchmark::State& state) { BM_LiveEncode(state); }
BENCHMARK(BM_LiveEncode_1920x1080_60fps)
    ->Args({1920, 1080, 60, kHighQuality1080p60})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// High quality at 30 frames per second: max(8,000,000, width × height × 12).
BENCHMARK(BM_LiveEncode)
    ->Name("BM_LiveEncode_1280x720_30fps")
    ->Args({1280, 720, 30, 11'059'200})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_LiveEncode)
    ->Name("BM_LiveEncode_3840x2160_30fps")
    ->Args({3840, 2160, 30, 99'532'800})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// A 60-second recording with system sound and microphone mixed into one track.
void BM_Mixdown_60s(benchmark::State& state) {
    constexpr int seconds = 60;
    constexpr int fps = 30;
    const fs::path folder = scratchFolder("encoder-bench");
    PosixFileSystem files;
    RandomUuidSource uuids;
    const fs::path original = folder / "original.mp4";
    {
        ScreenRecordLiveEncoder encoder(files);
        encoder.start(640, 360, fps, 1'200'000, original, {AudioSource::system, AudioSource::microphone});
        auto page = std::make_shared<const std::vector<std::uint8_t>>(textPage(640, 360 + seconds * fps * 2));
        for (int i = 0; i < seconds * fps; ++i) {
            PixelBuffer frame;
            frame.storage = page;
            frame.pixels = page->data() + static_cast<std::size_t>(i * 2) * 640 * 4;
            frame.width = 640;
            frame.height = 360;
            frame.bytesPerRow = 640 * 4;
            waitForSlot(encoder);
            encoder.append(frame, double(i) / fps);
            std::vector<std::int16_t> stereo(1600 * 2);
            std::vector<std::int16_t> mono(1600);
            for (int s = 0; s < 1600; ++s) {
                const double t = double(i * 1600 + s) / 48000;
                stereo[static_cast<std::size_t>(s) * 2] = stereo[static_cast<std::size_t>(s) * 2 + 1] =
                    static_cast<std::int16_t>(8000 * std::sin(2 * std::numbers::pi * 440 * t));
                mono[static_cast<std::size_t>(s)] =
                    static_cast<std::int16_t>(6000 * std::sin(2 * std::numbers::pi * 1000 * t));
            }
            encoder.appendAudio(std::move(stereo), AudioSource::system, double(i) / fps, 0);
            encoder.appendAudio(std::move(mono), AudioSource::microphone, double(i) / fps, 0);
        }
        std::promise<void> done;
        encoder.finish([&](auto, auto) { done.set_value(); });
        done.get_future().get();
    }
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path input = folder / "input.mp4";
        fs::copy_file(original, input, fs::copy_options::overwrite_existing);
        state.ResumeTiming();
        const fs::path output = ScreenRecordAudioMixdown::mergingAudioTracks(input, files, uuids);
        state.PauseTiming();
        fs::remove(output);
        state.ResumeTiming();
    }
    state.counters["realtime_ratio"] =
        benchmark::Counter(double(seconds) * double(state.iterations()), benchmark::Counter::kIsRate);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}
BENCHMARK(BM_Mixdown_60s)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
} // namespace tavrilune
