// Whole recordings as the program makes them: the session streams a region of the display
// into a high-quality MP4 for 10 s, pointer drawn in, while a window covering the region
// scrolls a page of text every frame (so every frame differs from the one before). Run
// under scripts/x11-session --screen 3840x2160x24 (the 4K session needs the large screen;
// under a smaller one it is skipped), and under scripts/pulse-session to record system
// sound and microphone as well. Pin the whole run with taskset to the cores it may use.
//
// Counters: frames the stream delivered, frames in the MP4, distinct pictures among them
// (judged as ffmpeg's mpdecimate judges them), the share of the frames a perfect
// recorder would write, the longest time between two frames of the MP4 (a freeze), the
// per-call milliseconds of each stage of the frame path, the process's CPU time and its
// resident memory before, at the peak and after.
//
// BM_RecordSideBySideWithFFmpeg records the same scene for 10 s of 1920 x 1080 at 60 frames
// a second with the program's session and then with `ffmpeg -f x11grab ... -c:v libx264
// -preset superfast`, first on the machine as it is, then with a busy loop on each of the
// upper half of the cores the run may use, then on each of them, and prints a table: frames
// kept of the 600 due, frames in the first second and its longest gap, the longest gap of
// all and when it began, distinct pictures, CPU seconds, and for the session the drop count
// it logged beside the frames missing from its file, which must be equal.

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "app/capture/recording/ScreenRecordInputOverlay.h"
#include "app/capture/recording/ScreenRecordSession.h"
#include "app/platform/QtScreens.h"
#include "app/platform/linux/XShmRegionFrameSource.h"
#include "bench/RecordingBenchSupport.h"
#include "bench/ScreenBenchSupport.h"
#include "core/recording/ScreenRecordStageTimes.h"
#include "media/module/MediaModuleLoader.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;
namespace Timing = ScreenRecordStageTimes;
using Result = ScreenRecordSession::Result;

constexpr double kSeconds = 10;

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

double processSeconds(int who = RUSAGE_SELF) {
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// This process's resident set now, in MB.
double residentMB(const char* field = "VmRSS:") {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::atof(line.c_str() + std::string(field).size()) / 1024;
        }
    }
    return 0;
}

// How many frames a video holds and how many of them are new pictures: a frame counts as
// new when it differs from the last new one as ffmpeg's mpdecimate filter (with its
// defaults) judges, by 8 × 8 blocks of every plane.
struct Pictures {
    std::int64_t frames = 0;
    std::int64_t distinct = 0;
    // Frames shown in the video's first second.
    std::int64_t firstSecond = 0;
    // The longest time between two frames, where a viewer sees the picture freeze, and
    // when it begins.
    double longestGapSeconds = 0;
    double longestGapAt = 0;
    // The longest of those that end within the first second.
    double longestFirstSecondGapSeconds = 0;
};

bool planeDiffers(const std::uint8_t* current, int currentStride, const std::uint8_t* reference, int referenceStride,
                  int width, int height) {
    constexpr int kHigh = 64 * 12;
    constexpr int kLow = 64 * 5;
    const int threshold = static_cast<int>((width / 16) * (height / 16) * 0.33);
    int changed = 0;
    for (int y = 0; y < height - 7; y += 4) {
        for (int x = 8; x < width - 7; x += 4) {
            int sum = 0;
            for (int row = 0; row < 8; ++row) {
                const std::uint8_t* a = current + (y + row) * currentStride + x;
                const std::uint8_t* b = reference + (y + row) * referenceStride + x;
                for (int column = 0; column < 8; ++column) {
                    sum += std::abs(a[column] - b[column]);
                }
            }
            if (sum > kHigh || (sum > kLow && ++changed > threshold)) {
                return true;
            }
        }
    }
    return false;
}

Pictures countPictures(const fs::path& path) {
    Pictures pictures;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) != 0) {
        return pictures;
    }
    avformat_find_stream_info(input, nullptr);
    const int stream = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    AVCodecContext* decoder = nullptr;
    if (stream >= 0) {
        const AVCodec* codec = avcodec_find_decoder(input->streams[stream]->codecpar->codec_id);
        decoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder, input->streams[stream]->codecpar);
        decoder->thread_count = 0;
        avcodec_open2(decoder, codec, nullptr);
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    AVFrame* reference = av_frame_alloc();
    std::optional<double> firstTime;
    std::optional<double> lastTime;
    const auto take = [&] {
        while (avcodec_receive_frame(decoder, frame) == 0) {
            ++pictures.frames;
            if (frame->best_effort_timestamp != AV_NOPTS_VALUE) {
                const double time = double(frame->best_effort_timestamp) * av_q2d(input->streams[stream]->time_base);
                if (lastTime && time - *lastTime > pictures.longestGapSeconds) {
                    pictures.longestGapSeconds = time - *lastTime;
                    pictures.longestGapAt = *lastTime - firstTime.value_or(0);
                }
                if (lastTime && time - firstTime.value_or(0) < 1) {
                    pictures.longestFirstSecondGapSeconds =
                        std::max(pictures.longestFirstSecondGapSeconds, time - *lastTime);
                }
                lastTime = time;
                firstTime = firstTime.value_or(time);
                pictures.firstSecond += time - *firstTime < 1 ? 1 : 0;
            }
            bool differs = reference->data[0] == nullptr;
            for (int plane = 0; plane < 3 && !differs; ++plane) {
                const int shift = plane == 0 ? 0 : 1;
                differs = planeDiffers(frame->data[plane], frame->linesize[plane], reference->data[plane],
                                       reference->linesize[plane], frame->width >> shift, frame->height >> shift);
            }
            if (differs) {
                ++pictures.distinct;
                av_frame_unref(reference);
                av_frame_move_ref(reference, frame);
            } else {
                av_frame_unref(frame);
            }
        }
    };
    while (decoder != nullptr && av_read_frame(input, packet) >= 0) {
        if (packet->stream_index == stream) {
            avcodec_send_packet(decoder, packet);
            take();
        }
        av_packet_unref(packet);
    }
    if (decoder != nullptr) {
        avcodec_send_packet(decoder, nullptr);
        take();
    }
    av_frame_free(&reference);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&input);
    return pictures;
}

// A window showing a page of text over `width` × `height` at the top left of the screen,
// scrolled 4 rows every 16 ms by the server.
class ScrollingScene {
public:
    ScrollingScene(int width, int height) {
        const QString page = folder_.filePath("page.png");
        const int pageHeight = height * 3;
        std::vector<std::uint8_t> pixels = bench::textPage(width, pageHeight);
        // Stored uncompressed: the picture is large and only read once.
        QImage(pixels.data(), width, pageHeight, width * 4, QImage::Format_RGB32).save(page, "PNG", 100);
        window_.start(TAVRILUNE_PATTERN_WINDOW, {"--geometry", QString("%1x%2+0+0").arg(width).arg(height), "--png",
                                                 page, "--scroll", "16:4", "--override-redirect"});
        started_ = window_.waitForReadyRead(20000);
    }
    ~ScrollingScene() {
        window_.kill();
        window_.waitForFinished(5000);
    }
    bool started() const { return started_; }

private:
    QTemporaryDir folder_;
    QProcess window_;
    bool started_ = false;
};

struct Recording {
    std::optional<fs::path> file;
    std::int64_t delivered = 0;
    double cpuSeconds = 0;
    double peakMB = 0;
    // The count of the session's "record frames dropped=N" line.
    std::optional<std::int64_t> loggedDrops;
};

// One recording of the top-left `width` × `height` pixels by the program's session, with
// system sound and microphone when asked for.
Recording recordWithSession(int width, int height, int fps, const fs::path& folder, bool withSound) {
    auto source = std::make_shared<CountingSource>();
    auto loggedDrops = std::make_shared<std::optional<std::int64_t>>();
    const ScreenRecordServices services =
        bench::realRecordServices(source, folder, [loggedDrops](DiagnosticLogLevel, std::string_view line) {
            std::fprintf(stderr, "  log: %.*s\n", static_cast<int>(line.size()), line.data());
            constexpr std::string_view dropped = "record frames dropped=";
            if (line.starts_with(dropped)) {
                *loggedDrops = std::atoll(std::string(line.substr(dropped.size())).c_str());
            }
        });
    auto overlay = std::make_shared<ScreenRecordInputOverlay>(services.input, services.clock, services.uuids);

    ScreenRecordSettings settings;
    settings.exportFormat = ScreenRecordFileFormat::mp4;
    settings.quality = ScreenRecordQuality::high;
    settings.framesPerSecond = fps;
    settings.durationSeconds = kSeconds;
    settings.showsCursor = true;
    // Recorded when a sound server answers (scripts/pulse-session); skipped otherwise.
    settings.recordSystemAudio = withSound;
    settings.recordMicrophone = withSound;
    // Points of the primary screen, which Xvfb shows at one pixel a point.
    const double scale = QGuiApplication::primaryScreen()->devicePixelRatio();
    const Rect screen = QtScreens::geometry().toDesktop(Rect(0, 0, width / scale, height / scale));

    Recording recording;
    ScreenRecordSession session(services);
    auto result = std::make_shared<std::optional<Result>>();
    bool done = false;
    const double cpuBefore = processSeconds();
    (void)keep(session.start({screen.minX(), screen.minY(), screen.width(), screen.height()}, screen, 1, {}, settings,
                             overlay, {1, 0, 0}, {}),
               result, &done);
    // A real event loop, so that the main thread sleeps whenever the program would.
    QEventLoop loop;
    QTimer finished;
    QObject::connect(&finished, &QTimer::timeout, [&] {
        recording.peakMB = std::max(recording.peakMB, residentMB());
        if (done) {
            loop.quit();
        }
    });
    finished.start(20);
    loop.exec();
    recording.cpuSeconds = processSeconds() - cpuBefore;
    recording.delivered = source->delivered();
    recording.loggedDrops = *loggedDrops;
    if (result->has_value()) {
        recording.file = (*result)->mp4TempURL;
    }
    return recording;
}

// The stages are tallied where they run: the grab here, the conversion, encoding and
// writing in the media module.
Timing::Tally stageTally(Timing::Stage stage) {
    Timing::Tally tally = Timing::read(stage);
    const Timing::Tally inModule = mediaModule().readStageTimes(stage);
    tally.calls += inModule.calls;
    tally.wallSeconds += inModule.wallSeconds;
    tally.cpuSeconds += inModule.cpuSeconds;
    tally.longestSeconds = std::max(tally.longestSeconds, inModule.longestSeconds);
    return tally;
}

void resetStages() {
    Timing::reset();
    mediaModule().resetStageTimes();
}

void reportStages(benchmark::State& state) {
    std::fprintf(stderr, "  %-8s %8s %10s %10s %10s\n", "stage", "calls", "wall ms", "longest ms", "cpu s");
    for (int index = 0; index < Timing::kStageCount; ++index) {
        const auto stage = static_cast<Timing::Stage>(index);
        const Timing::Tally tally = stageTally(stage);
        if (tally.calls == 0) {
            continue;
        }
        const double perCall = tally.wallSeconds * 1000 / double(tally.calls);
        std::fprintf(stderr, "  %-8s %8lld %10.3f %10.2f %10.3f\n", std::string(Timing::name(stage)).c_str(),
                     static_cast<long long>(tally.calls), perCall, tally.longestSeconds * 1000, tally.cpuSeconds);
        state.counters[std::string(Timing::name(stage)) + "_ms"] = perCall;
    }
}

bool screenHolds(int width, int height) {
    const QSize size =
        QGuiApplication::primaryScreen()->geometry().size() * QGuiApplication::primaryScreen()->devicePixelRatio();
    return size.width() >= width && size.height() >= height;
}

void BM_RecordSession(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const int fps = static_cast<int>(state.range(2));
    bench::recordingApplication();
    if (!screenHolds(width, height)) {
        state.SkipWithError("the screen is smaller than the region; run under x11-session --screen 3840x2160x24");
        return;
    }
    ScrollingScene scene(width, height);
    if (!scene.started()) {
        state.SkipWithError("pattern_window did not start");
        return;
    }
    const fs::path folder = bench::scratchFolder("record-session");
    const double load = bench::loadAverage();
    const double residentBefore = residentMB();
    resetStages();
    Recording recording;
    Pictures pictures;
    double residentAfter = 0;
    for (auto _ : state) {
        recording = recordWithSession(width, height, fps, folder, true);
        // The writers are gone and the file is closed; read before the file is decoded
        // here, whose decoder threads leave memory of their own with the allocator.
        residentAfter = residentMB();
        if (!recording.file) {
            state.SkipWithError("the recording failed");
            break;
        }
        pictures = countPictures(*recording.file);
    }
    reportStages(state);
    const double expected = kSeconds * fps;
    state.counters["frames_delivered"] = double(recording.delivered);
    state.counters["frames_in_mp4"] = double(pictures.frames);
    state.counters["distinct_frames"] = double(pictures.distinct);
    state.counters["written_pct"] = 100.0 * double(pictures.frames) / expected;
    state.counters["longest_gap_ms"] = pictures.longestGapSeconds * 1000;
    state.counters["process_cpu_s"] = recording.cpuSeconds;
    state.counters["rss_before_mb"] = residentBefore;
    state.counters["rss_peak_mb"] = recording.peakMB;
    state.counters["rss_after_mb"] = residentAfter;
    state.counters["load"] = load;
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}
BENCHMARK(BM_RecordSession)
    ->Name("BM_RecordSession_1920x1080_60fps")
    ->Args({1920, 1080, 60})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
// A region of a window's size, as a user records a dialog or a demo.
BENCHMARK(BM_RecordSession)
    ->Name("BM_RecordSession_820x500_30fps")
    ->Args({820, 500, 30})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_RecordSession)
    ->Name("BM_RecordSession_3840x2160_30fps")
    ->Args({3840, 2160, 30})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// ffmpeg recording the top-left region, as a user would type it; its own CPU time.
std::optional<double> recordWithFFmpeg(int width, int height, int fps, const fs::path& file) {
    const std::string display = qEnvironmentVariable("DISPLAY").toStdString();
    return bench::runTool({"ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-framerate", std::to_string(fps),
                           "-video_size", std::to_string(width) + "x" + std::to_string(height), "-i", display + "+0,0",
                           "-t", std::to_string(static_cast<int>(kSeconds)), "-c:v", "libx264", "-preset", "superfast",
                           file.string()});
}

// One line of the side-by-side table.
struct Row {
    std::string recorder;
    std::string machine;
    Pictures pictures;
    double cpuSeconds = 0;
    std::optional<std::int64_t> loggedDrops;
};

void printRows(const std::vector<Row>& rows, double expected) {
    std::fprintf(stderr,
                 "\n  10 s of 1920 x 1080 at 60 fps (%.0f frames due)\n"
                 "  %-26s %-16s %7s %7s %6s %9s %8s %6s %8s %7s %7s %6s\n",
                 expected, "recorder", "machine", "frames", "kept %", "1st s", "1st s gap", "gap ms", "at s",
                 "distinct", "missing", "logged", "CPU s");
    for (const Row& row : rows) {
        const std::string logged = row.loggedDrops ? std::to_string(*row.loggedDrops) : "-";
        std::fprintf(stderr, "  %-26s %-16s %7lld %7.1f %6lld %9.0f %8.0f %6.2f %8lld %7lld %7s %6.2f\n",
                     row.recorder.c_str(), row.machine.c_str(), static_cast<long long>(row.pictures.frames),
                     100.0 * double(row.pictures.frames) / expected, static_cast<long long>(row.pictures.firstSecond),
                     row.pictures.longestFirstSecondGapSeconds * 1000, row.pictures.longestGapSeconds * 1000,
                     row.pictures.longestGapAt, static_cast<long long>(row.pictures.distinct),
                     static_cast<long long>(expected) - static_cast<long long>(row.pictures.frames), logged.c_str(),
                     row.cpuSeconds);
    }
    std::fprintf(stderr, "\n");
}

void BM_RecordSideBySideWithFFmpeg(benchmark::State& state) {
    constexpr int width = 1920;
    constexpr int height = 1080;
    constexpr int fps = 60;
    constexpr double expected = kSeconds * fps;
    bench::recordingApplication();
    ScrollingScene scene(width, height);
    if (!scene.started()) {
        state.SkipWithError("pattern_window did not start");
        return;
    }
    const fs::path folder = bench::scratchFolder("record-side-by-side");
    std::vector<Row> rows;
    for (auto _ : state) {
        // The machine as it is, half its cores busy, and every core busy.
        for (const std::string_view prefix : {"idle_", "loaded_", "hogged_"}) {
            std::optional<bench::CpuHog> hog;
            if (prefix != "idle_") {
                hog.emplace(prefix == "hogged_");
            }
            const std::string machine = hog ? "hog on " + std::to_string(hog->cores()) + " cores"
                                            : fmt::format("load {:.1f}", bench::loadAverage());
            const Recording ours = recordWithSession(width, height, fps, folder, false);
            const fs::path theirs = folder / "ffmpeg.mp4";
            const std::optional<double> theirSeconds = recordWithFFmpeg(width, height, fps, theirs);
            hog.reset();
            if (!ours.file || !theirSeconds) {
                state.SkipWithError(!ours.file ? "the recording failed" : "ffmpeg failed (is it installed?)");
                return;
            }
            rows.push_back(
                {"Tavrilune session", machine, countPictures(*ours.file), ours.cpuSeconds, ours.loggedDrops});
            rows.push_back({"ffmpeg x11grab superfast", machine, countPictures(theirs), *theirSeconds, std::nullopt});
            const Pictures& pictures = rows[rows.size() - 2].pictures;
            const std::string name(prefix);
            state.counters[name + "kept_pct"] = 100.0 * double(pictures.frames) / expected;
            state.counters[name + "first_second"] = double(pictures.firstSecond);
            state.counters[name + "first_second_gap_ms"] = pictures.longestFirstSecondGapSeconds * 1000;
            state.counters[name + "longest_gap_ms"] = pictures.longestGapSeconds * 1000;
            state.counters[name + "missing"] = expected - double(pictures.frames);
            state.counters[name + "logged_drops"] = double(ours.loggedDrops.value_or(-1));
            state.counters[name + "distinct"] = double(pictures.distinct);
            state.counters[name + "ffmpeg_distinct"] = double(rows.back().pictures.distinct);
            fs::remove(*ours.file);
            fs::remove(theirs);
        }
    }
    printRows(rows, expected);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}
BENCHMARK(BM_RecordSideBySideWithFFmpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
} // namespace tavrilune
