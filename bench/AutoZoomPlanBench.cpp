// Zoom planning over the largest telemetry a recording can hold: 1800 s at 60 frames per
// second (108,001 keyframes), 50,000 input events (a quarter of them presses, a quarter
// releases, the rest keys and scrolls, at random times and places) and 200,000 pointer
// samples; and sampling the finished track once per video frame.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/recording/ScreenRecordCameraTrack.h"

namespace tavrilune {
namespace {

constexpr double kDuration = 1800;
constexpr std::int64_t kFramesPerSecond = 60;

ScreenRecordTelemetry largestTelemetry() {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> position(-0.05, 1.05);
    std::uniform_real_distribution<double> time(0, kDuration);
    std::uniform_int_distribution<int> choice(0, 3);

    ScreenRecordTelemetry telemetry;
    telemetry.duration = kDuration;
    telemetry.selectionWidth = 1920;
    telemetry.selectionHeight = 1080;
    std::vector<double> times(ScreenRecordTelemetryLog::maxEvents);
    for (double& value : times) {
        value = time(random);
    }
    std::sort(times.begin(), times.end());
    for (std::size_t index = 0; index < times.size(); ++index) {
        const auto kind = static_cast<ScreenRecordInputEventKind>(index % 4);
        std::optional<ScreenRecordClickButton> button;
        if (kind == ScreenRecordInputEventKind::mouseDown || kind == ScreenRecordInputEventKind::mouseUp) {
            button = choice(random) == 0 ? ScreenRecordClickButton::right : ScreenRecordClickButton::left;
        }
        telemetry.events.push_back({times[index], kind, position(random), position(random), button});
    }
    const double step = kDuration / ScreenRecordTelemetryLog::maxSamples;
    for (std::size_t index = 0; index < ScreenRecordTelemetryLog::maxSamples; ++index) {
        telemetry.cursor.push_back({static_cast<double>(index) * step, position(random), position(random)});
    }
    return telemetry;
}

void BM_AutoZoomPlan_50000events_200000samples(benchmark::State& state) {
    const ScreenRecordTelemetry telemetry = largestTelemetry();
    for (auto _ : state) {
        const ScreenRecordAutoZoomPlan plan =
            ScreenRecordAutoZoom::plan(telemetry, ScreenRecordAutoZoomIntensity::standard, kFramesPerSecond,
                                       ScreenRecordAutoZoom::Tuning::defaults());
        benchmark::DoNotOptimize(plan.track.keyframes.data());
    }
}
BENCHMARK(BM_AutoZoomPlan_50000events_200000samples)->Unit(benchmark::kMillisecond);

void BM_CameraTrackSample_108001keyframes(benchmark::State& state) {
    const ScreenRecordAutoZoomPlan plan =
        ScreenRecordAutoZoom::plan(largestTelemetry(), ScreenRecordAutoZoomIntensity::standard, kFramesPerSecond,
                                   ScreenRecordAutoZoom::Tuning::defaults());
    double time = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(plan.track.sample(time));
        time += 1.0 / 30;
        if (time > kDuration) {
            time = 0;
        }
    }
}
BENCHMARK(BM_CameraTrackSample_108001keyframes);

} // namespace
} // namespace tavrilune
