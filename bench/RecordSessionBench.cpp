// A whole recording as the program makes it: the session streams a 1920 × 1080 region of
// the display at 60 frames a second into a high-quality MP4 for 10 s, pointer drawn in,
// while a window covering the screen scrolls a page of text every frame. Run under
// scripts/x11-session; the process is pinned to two cores (the scrolling window is not).
// Counters: frames the stream delivered, frames in the MP4, the share the session's gates
// dropped, the main thread's busiest second and the whole process's CPU time.

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include "app/capture/recording/ScreenRecordInputOverlay.h"
#include "app/capture/recording/ScreenRecordSession.h"
#include "app/platform/QtScreens.h"
#include "app/platform/linux/QtMainExecutor.h"
#include "app/platform/linux/QtScheduler.h"
#include "app/platform/linux/XInput2InputMonitor.h"
#include "app/platform/linux/XShmRegionFrameSource.h"
#include "bench/ScreenBenchSupport.h"
#include "core/support/FileSystem.h"
#include "core/support/Uuid.h"

namespace tavrilune {
namespace {

using Result = ScreenRecordSession::Result;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

QGuiApplication& application() {
    static int argumentCount = 1;
    static char name[] = "RecordSessionBench";
    static char* arguments[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "xcb");
    static QGuiApplication* instance = new QGuiApplication(argumentCount, arguments);
    return *instance;
}

// The real stream, counting the frames it hands to the session.
class CountingSource final : public RegionFrameSource {
public:
    std::vector<RegionDisplay> displays() override { return stream_.displays(); }
    std::variant<std::vector<std::uint32_t>, std::string> viewableWindows() override {
        return stream_.viewableWindows();
    }
    std::variant<Started, std::string> start(RegionStreamRequest request, FrameHandler onFrame,
                                             StopHandler onStopped) override {
        return stream_.start(
            std::move(request),
            [this, onFrame = std::move(onFrame)](const RegionFrame& frame) {
                {
                    std::lock_guard guard(mutex_);
                    ++delivered_;
                }
                onFrame(frame);
            },
            std::move(onStopped));
    }
    void stop() override { stream_.stop(); }
    void stop(std::uint64_t generation) override { stream_.stop(generation); }
    bool excludesOwnWindows() const override { return stream_.excludesOwnWindows(); }

    std::int64_t delivered() const {
        std::lock_guard guard(mutex_);
        return delivered_;
    }

private:
    XShmRegionFrameSource stream_;
    mutable std::mutex mutex_;
    std::int64_t delivered_ = 0;
};

QCoro::Task<> keep(QCoro::Task<Result> task, std::shared_ptr<std::optional<Result>> result, bool* done) {
    try {
        *result = co_await std::move(task);
    } catch (...) {
    }
    *done = true;
}

std::int64_t videoPackets(const std::filesystem::path& path) {
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) != 0) {
        return 0;
    }
    std::int64_t count = 0;
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(context, packet) >= 0) {
        count += context->streams[packet->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO ? 1 : 0;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&context);
    return count;
}

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double processSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_RecordSession_1920x1080_60fps(benchmark::State& state) {
    application();
    QTemporaryDir folder;
    const QString page = folder.filePath("page.png");
    const int pageHeight = kHeight * 3;
    std::vector<std::uint8_t> pixels = bench::textPage(kWidth, pageHeight);
    // Stored uncompressed: the picture is large and only read once.
    QImage(pixels.data(), kWidth, pageHeight, kWidth * 4, QImage::Format_RGB32).save(page, "PNG", 100);
    QProcess window;
    window.start(TAVRILUNE_PATTERN_WINDOW,
                 {"--geometry", "1920x1080+0+0", "--png", page, "--scroll", "16:4", "--override-redirect"});
    if (!window.waitForReadyRead(10000)) {
        state.SkipWithError("pattern_window did not start");
        return;
    }
    // Pinned after the window started: it stands for the other programs on the desktop.
    bench::pinToTwoCores();

    auto clock = std::make_shared<SystemClock>();
    auto executor = std::make_shared<QtMainExecutor>();
    auto input = std::make_shared<XInput2InputMonitor>(executor, clock, [] { return QtScreens::geometry(); });
    auto source = std::make_shared<CountingSource>();
    ScreenRecordServices services;
    services.source = source;
    services.input = input;
    services.scheduler = std::make_shared<QtScheduler>();
    services.clock = clock;
    services.mainExecutor = executor;
    services.runDetached = [](std::function<void()> job) { QThreadPool::globalInstance()->start(std::move(job)); };
    services.files = std::make_shared<PosixFileSystem>();
    services.uuids = std::make_shared<RandomUuidSource>();
    services.temporaryFolder = [path = folder.path().toStdString()] { return std::filesystem::path(path); };
    auto overlay = std::make_shared<ScreenRecordInputOverlay>(input, clock, services.uuids);

    ScreenRecordSettings settings;
    settings.exportFormat = ScreenRecordFileFormat::mp4;
    settings.quality = ScreenRecordQuality::high;
    settings.framesPerSecond = 60;
    settings.durationSeconds = 10;
    settings.showsCursor = true;
    const Rect screen = QtScreens::geometry().toDesktop(Rect(0, 0, kWidth, kHeight));

    std::int64_t delivered = 0;
    std::int64_t written = 0;
    double busiestSecond = 0;
    const double cpuBefore = processSeconds();
    for (auto _ : state) {
        ScreenRecordSession session(services);
        auto result = std::make_shared<std::optional<Result>>();
        bool done = false;
        const std::int64_t deliveredBefore = source->delivered();
        (void)keep(session.start({screen.minX(), screen.minY(), screen.width(), screen.height()}, screen, 1, {},
                                 settings, overlay, {1, 0, 0}, {}),
                   result, &done);
        double lastMark = threadSeconds();
        QTimer sampler;
        sampler.setInterval(1000);
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            const double now = threadSeconds();
            busiestSecond = std::max(busiestSecond, now - lastMark);
            lastMark = now;
        });
        sampler.start();
        // A real event loop, so that the main thread sleeps whenever the program would.
        QEventLoop loop;
        QTimer finished;
        QObject::connect(&finished, &QTimer::timeout, [&] {
            if (done) {
                loop.quit();
            }
        });
        finished.start(20);
        loop.exec();
        if (!result->has_value() || !(*result)->mp4TempURL) {
            state.SkipWithError("the recording failed");
            break;
        }
        delivered += source->delivered() - deliveredBefore;
        written += videoPackets(*(*result)->mp4TempURL);
        std::filesystem::remove(*(*result)->mp4TempURL);
    }
    const double iterations = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["frames_delivered"] = double(delivered) / iterations;
    state.counters["frames_in_mp4"] = double(written) / iterations;
    state.counters["gate_drop_pct"] = delivered > 0 ? 100.0 * double(delivered - written) / double(delivered) : 0;
    state.counters["main_busiest_second_ms"] = busiestSecond * 1000;
    state.counters["process_cpu_s"] = (processSeconds() - cpuBefore) / iterations;
    window.kill();
    window.waitForFinished(5000);
}
BENCHMARK(BM_RecordSession_1920x1080_60fps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
} // namespace tavrilune
