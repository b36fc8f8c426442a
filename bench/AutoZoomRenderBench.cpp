// Re-rendering a finished recording along its camera track, as the automatic zoom does
// after every recording with it: decoding, zooming, painting the click rings and key
// chips, encoding and mixing the sound. The recordings are screen-like (a page of text
// scrolling 2 px a frame, with system sound) and written by the live encoder first. The
// process is pinned to two cores, as a busy desktop leaves them; CPU time counts every
// thread of the process.
//
// The same input then goes through the ffmpeg command line with the same work, on the
// same two cores: a Lanczos scale (of a fixed 1.5× zoom where ours follows the camera),
// x264 with our encoder's settings and bitrate, the sound encoded again as AAC. Its
// real-time ratio is the counter ffmpeg_realtime_ratio.

#include <chrono>
#include <cmath>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include "app/capture/recording/ScreenRecordCompositor.h"
#include "bench/ScreenBenchSupport.h"
#include "bench/SharedFixtures.h"
#include "core/recording/ScreenRecordSettings.h"
#include "core/support/FileSystem.h"
#include "media/recording/ScreenRecordAutoZoomRenderer.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;
namespace Renderer = ScreenRecordAutoZoomRenderer;
using AudioSource = ScreenRecordLiveEncoder::AudioSource;
using bench::pinToTwoCores;

constexpr int kFps = 30;
constexpr int kScrollPerFrame = 2;

// The chip font needs an application; the offscreen platform needs no display.
void ensureApplication() {
    static int argumentCount = 1;
    static char name[] = "AutoZoomRenderBench";
    static char* arguments[] = {name, nullptr};
    (void)bench::shared<QGuiApplication>("application", [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QGuiApplication>(argumentCount, arguments);
    });
}

// A recording of `seconds` at the live encoder's rate for its quality and size.
void recordScreen(const fs::path& file, int width, int height, double seconds, std::int64_t bitrate) {
    const int frames = static_cast<int>(seconds * kFps);
    auto page =
        std::make_shared<const std::vector<std::uint8_t>>(bench::textPage(width, height + frames * kScrollPerFrame));
    PosixFileSystem files;
    ScreenRecordLiveEncoder encoder(files);
    encoder.start(width, height, kFps, bitrate, file, {AudioSource::system});
    constexpr int samplesPerFrame = 48000 / kFps;
    for (int i = 0; i < frames; ++i) {
        bench::waitForSlot(encoder);
        encoder.append(bench::pageView(page, width, height, i * kScrollPerFrame), double(i) / kFps);
        encoder.appendAudio(bench::toneForFrame(i, samplesPerFrame), AudioSource::system, double(i) / kFps, 0);
    }
    std::promise<bool> done;
    encoder.finish([&](auto output, auto) { done.set_value(output.has_value()); });
    if (!done.get_future().get()) {
        throw std::runtime_error("recording failed");
    }
}

// Four shots of 3.5 s, the pointer circling inside each, five clicks in each (every
// third a right click) and ten shortcuts, two seconds apart.
struct Scenario {
    ScreenRecordAutoZoomSource source;
    ScreenRecordCameraTrack track;
};

Scenario fourShots(double seconds) {
    const ScreenRecordZoomShot shots[] = {{1.0, 4.5, 1.5, 0.30, 0.30, 1.8},
                                          {5.5, 9.0, 6.0, 0.70, 0.35, 1.8},
                                          {10.5, 14.0, 11.0, 0.35, 0.70, 1.6},
                                          {15.5, 19.0, 16.0, 0.65, 0.65, 2.0}};
    Scenario scenario;
    ScreenRecordAutoZoomSource& source = scenario.source;
    source.telemetry.duration = seconds;
    source.telemetry.selectionWidth = 1920;
    source.telemetry.selectionHeight = 1080;
    source.framesPerSecond = kFps;
    source.quality = ScreenRecordQuality::high;
    source.outputWidth = 1920;
    source.outputHeight = 1080;
    source.accent = {0.04, 0.52, 1.0};
    for (int i = 0; i <= static_cast<int>(seconds * 60); ++i) {
        const double t = i / 60.0;
        const ScreenRecordZoomShot& near = shots[std::min(3, static_cast<int>(t / 5))];
        source.telemetry.cursor.push_back(
            {t, near.centerX + 0.08 * std::cos(t * 1.3), near.centerY + 0.06 * std::sin(t * 1.7)});
    }
    int click = 0;
    for (const ScreenRecordZoomShot& shot : shots) {
        for (int n = 0; n < 5; ++n, ++click) {
            const double t = shot.start + 0.5 + 0.6 * n;
            const auto button = click % 3 == 2 ? ScreenRecordClickButton::right : ScreenRecordClickButton::left;
            source.pulses.push_back(
                {{}, (shot.centerX + 0.02 * n) * 1920, (shot.centerY - 0.015 * n) * 1080, button, t});
        }
    }
    for (int n = 0; n < 10; ++n) {
        source.keys.push_back({{}, n % 2 == 0 ? "Ctrl+C" : "Ctrl+Shift+V", 1.0 + 2.0 * n});
    }
    scenario.track = ScreenRecordAutoZoom::cameraTrack(source.telemetry, {std::begin(shots), std::end(shots)}, kFps,
                                                       ScreenRecordAutoZoom::Tuning::defaults());
    return scenario;
}

void paintOverlays(std::uint8_t* bgra, int width, int height, int bytesPerRow, const Renderer::Overlays& overlays) {
    ScreenRecordCompositor::drawOnto(bgra, width, height, bytesPerRow, overlays.selectionWidth,
                                     overlays.selectionHeight, overlays.pulses, overlays.chips, overlays.accent,
                                     overlays.pulsePosition);
}

// ffmpeg's seconds for the same render, or nothing when it is missing or fails.
std::optional<double> renderWithFFmpeg(const fs::path& input, const fs::path& output, const std::string& filter,
                                       const ScreenRecordAutoZoomSource& source) {
    const std::int64_t bitrate =
        averageBitrate(source.quality, source.outputWidth, source.outputHeight, source.framesPerSecond);
    const auto started = std::chrono::steady_clock::now();
    if (!bench::runTool({"ffmpeg",       "-loglevel",
                         "error",        "-y",
                         "-i",           input.string(),
                         "-vf",          filter,
                         "-c:v",         "libx264",
                         "-preset",      "superfast",
                         "-profile:v",   "high",
                         "-coder",       "cavlc",
                         "-bf",          "0",
                         "-g",           std::to_string(source.framesPerSecond),
                         "-b:v",         std::to_string(bitrate),
                         "-c:a",         "aac",
                         "-b:a",         "192000",
                         output.string()})) {
        return std::nullopt;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

void runRenders(benchmark::State& state, const fs::path& input, const Scenario& scenario, double seconds,
                const std::string& ffmpegFilter) {
    const fs::path output = input.parent_path() / "rendered.mp4";
    PosixFileSystem files;
    for (auto _ : state) {
        Renderer::render(input, output, scenario.track, scenario.source, paintOverlays, {}, {}, files);
    }
    state.counters["realtime_ratio"] =
        benchmark::Counter(seconds * double(state.iterations()), benchmark::Counter::kIsRate);
    if (const auto theirs =
            renderWithFFmpeg(input, input.parent_path() / "ffmpeg.mp4", ffmpegFilter, scenario.source)) {
        state.counters["ffmpeg_realtime_ratio"] = seconds / *theirs;
    }
}

// A 20-second high-quality recording of a 1920 × 1080 selection, rendered at its own size.
void BM_AutoZoomRender_1920x1080_30fps(benchmark::State& state) {
    constexpr double seconds = 20;
    ensureApplication();
    const fs::path folder = bench::scratchFolder("autozoom-bench");
    recordScreen(folder / "input.mp4", 1920, 1080, seconds, 24'883'200);
    pinToTwoCores();
    runRenders(state, folder / "input.mp4", fourShots(seconds), seconds,
               "crop=1280:720:320:180,scale=1920:1080:flags=lanczos");
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}
BENCHMARK(BM_AutoZoomRender_1920x1080_30fps)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(1);

// A low-quality capture oversampled at 3456 × 1944 for a 1920 × 1080 output: an unzoomed
// camera, so every frame shrinks through the Lanczos filter; ten seconds.
void BM_AutoZoomRender_3456x1944_to_1920x1080(benchmark::State& state) {
    constexpr double seconds = 10;
    const fs::path folder = bench::scratchFolder("autozoom-bench");
    recordScreen(folder / "input.mp4", 3456, 1944, seconds, 26'873'856);
    pinToTwoCores();
    Scenario scenario;
    scenario.source.telemetry.duration = seconds;
    scenario.source.telemetry.selectionWidth = 1920;
    scenario.source.telemetry.selectionHeight = 1080;
    scenario.source.framesPerSecond = kFps;
    scenario.source.quality = ScreenRecordQuality::low;
    scenario.source.outputWidth = 1920;
    scenario.source.outputHeight = 1080;
    runRenders(state, folder / "input.mp4", scenario, seconds, "scale=1920:1080:flags=lanczos");
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}
BENCHMARK(BM_AutoZoomRender_3456x1944_to_1920x1080)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(1);

} // namespace
} // namespace tavrilune
