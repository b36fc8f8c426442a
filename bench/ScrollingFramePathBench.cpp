// The whole per-frame path of a scrolling capture: 1920 × 1080 BGRA frames of a text-like
// page moving 40 to 160 rows a frame, placed by phase correlation, one frame in eight by the
// row-feature search instead, strips committed and previewed, on the session's sample queue.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>
#include <sys/prctl.h>

#include "app/capture/scrolling/ScrollingCaptureSession.h"
#include "app/platform/fake/FakeRegionFrameSource.h"
#include "core/capture/scrolling/fftw/PhaseCorrelationRegistrar.h"
#include "core/support/fake/ManualClock.h"
#include "core/support/fake/ManualExecutor.h"

namespace tavrilune {
namespace {

constexpr std::int64_t kWidth = 1920;
constexpr std::int64_t kHeight = 1080;
constexpr std::int64_t kPageHeight = 6000;

// Rows of short dark strokes on a light background, a new tint every 20 rows.
std::vector<std::uint8_t> textPage(std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kWidth * kPageHeight * 4), 255);
    for (std::int64_t top = 0; top < kPageHeight; top += 20) {
        const auto tint = static_cast<std::uint8_t>(200 + random() % 56);
        for (std::int64_t y = top; y < std::min(kPageHeight, top + 20); ++y) {
            for (std::int64_t x = 0; x < kWidth; ++x) {
                rgba[static_cast<std::size_t>((y * kWidth + x) * 4)] = tint;
            }
        }
        for (std::int64_t x = 0; x < kWidth; x += 3 + static_cast<std::int64_t>(random() % 9)) {
            const std::int64_t first = top + 2 + static_cast<std::int64_t>(random() % 6);
            const std::int64_t last = std::min(kPageHeight - 1, first + 2 + static_cast<std::int64_t>(random() % 9));
            for (std::int64_t y = first; y <= last; ++y) {
                std::uint8_t* pixel = rgba.data() + (y * kWidth + x) * 4;
                pixel[0] = pixel[1] = pixel[2] = static_cast<std::uint8_t>(random() % 80);
            }
        }
    }
    return rgba;
}

// CPU time the queue's thread has used so far, read on that thread: what a frame costs
// there, whatever else the machine runs meanwhile.
double threadSeconds(SerialQueue& queue) {
    return queue.sync([] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
    });
}

// Phase correlation, except that every eighth frame it reaches no decision, so the frame is
// placed by the row-feature search.
class EveryEighthRefused final : public TranslationalRegistrar {
public:
    std::optional<ScrollingCaptureTranslation> registerImages(const ScrollingCaptureRows& reference,
                                                              const ScrollingCaptureRows& moving) override {
        if (refusing) {
            return std::nullopt;
        }
        return registrar.registerImages(reference, moving);
    }
    PhaseCorrelationRegistrar registrar;
    bool refusing = false;
};

void framePath(benchmark::State& state) {
    auto source = std::make_shared<FakeRegionFrameSource>();
    source->displayList = {{1, {0, 0, 1920, 1080}, 1}};
    source->setPage(kWidth, kPageHeight, textPage(7));
    auto registrar = std::make_shared<EveryEighthRefused>();
    auto executor = std::make_shared<ManualExecutor>();
    auto clock = std::make_shared<ManualClock>();
    std::mt19937 random(3);
    std::vector<double> milliseconds;
    double cpuSeconds = 0;
    std::int64_t frames = 0;

    std::unique_ptr<ScrollingCaptureSession> session;
    std::int64_t offset = kPageHeight;
    for (auto _ : state) {
        if (offset + 160 + kHeight > kPageHeight) {
            state.PauseTiming();
            if (session) {
                (void)session->stop(false);
                executor->drain();
            }
            session = std::make_unique<ScrollingCaptureSession>(
                ScrollingCaptureServices{source, registrar, executor, clock, [](std::function<void()> job) { job(); }});
            (void)session->start({0, 0, kWidth, kHeight}, Rect(0, 0, 1920, 1080), 1, {});
            executor->drain();
            offset = 0;
            clock->advance(0.04);
            source->push(offset);
            session->sampleQueue()->sync([] {});
            executor->drain();
            state.ResumeTiming();
        }
        offset += 40 + static_cast<std::int64_t>(random() % 121);
        registrar->refusing = frames % 8 == 7;
        clock->advance(0.04);
        // The fake cuts the frame out of the page before it queues it; only the queue's work counts.
        state.PauseTiming();
        const double cpuBefore = threadSeconds(*session->sampleQueue());
        state.ResumeTiming();
        source->push(offset);
        const auto began = std::chrono::steady_clock::now();
        session->sampleQueue()->sync([] {});
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count());
        state.PauseTiming();
        cpuSeconds += threadSeconds(*session->sampleQueue()) - cpuBefore;
        state.ResumeTiming();
        executor->drain();
        ++frames;
    }
    if (session) {
        (void)session->stop(false);
        executor->drain();
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    double total = 0;
    for (double value : milliseconds) {
        total += value;
    }
    if (!milliseconds.empty()) {
        state.counters["frames_per_second"] = 1000.0 * static_cast<double>(milliseconds.size()) / total;
        state.counters["p99_ms"] =
            milliseconds[static_cast<std::size_t>(0.99 * static_cast<double>(milliseconds.size() - 1))];
        // The same rate from the queue thread's own CPU time: on a busy machine the wall
        // clock also counts the time the thread waited for a core.
        if (cpuSeconds > 0) {
            state.counters["cpu_frames_per_second"] = static_cast<double>(milliseconds.size()) / cpuSeconds;
        }
    }
}

void BM_FramePath_1920x1080(benchmark::State& state) { framePath(state); }
BENCHMARK(BM_FramePath_1920x1080)->Unit(benchmark::kMillisecond)->MinTime(3);

// The same where the kernel gives no huge page, as on a machine whose memory is fragmented
// after long use: the strips' parts then lie in small pages.
void BM_FramePathWithoutHugePages_1920x1080(benchmark::State& state) {
    prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
    framePath(state);
    prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0);
}
BENCHMARK(BM_FramePathWithoutHugePages_1920x1080)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace
} // namespace tavrilune
