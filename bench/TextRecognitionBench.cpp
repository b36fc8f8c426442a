// Reading the text of a dense 1920 × 1080 screen (40 lines of mixed Chinese and English
// at 15 and 16 px) and of an 800 × 600 part of it with the tesseract recognizer as the
// program runs it: engines on the thread pool, the module loaded once. The work runs on
// pool threads, so each benchmark reports the process's CPU seconds as a counter.

#include <sys/resource.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include "app/platform/linux/TesseractTextRecognizer.h"
#include "bench/SharedFixtures.h"
#include "tests/support/WaitableExecutor.h"

namespace {

using namespace tavrilune;

// Fonts need an application.
void ensureApplication() {
    static int argc = 1;
    static char name[] = "TextRecognitionBench";
    static char* argv[] = {name, nullptr};
    (void)bench::shared<QGuiApplication>("application", [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QGuiApplication>(argc, argv);
    });
}

const QImage& screen() {
    static const QImage image = [] {
        ensureApplication();
        QImage drawn(1920, 1080, QImage::Format_RGB32);
        drawn.fill(Qt::white);
        QPainter painter(&drawn);
        painter.setPen(Qt::black);
        const QString samples[] = {
            QStringLiteral("截图文字识别 OCR 2024 版本更新说明"),
            QStringLiteral("Hello 世界, the quick brown fox jumps over the lazy dog"),
            QStringLiteral("剪贴板历史记录支持搜索和收藏 Clipboard history"),
            QStringLiteral("Settings 设置 快捷键 Ctrl+Shift+V 粘贴纯文本"),
            QStringLiteral("The recognizer runs on a worker thread 后台线程"),
        };
        for (int line = 0; line < 40; ++line) {
            QFont font(QStringLiteral("Noto Sans CJK SC"));
            font.setPixelSize(line % 2 == 0 ? 16 : 15);
            painter.setFont(font);
            QString text;
            for (int piece = 0; piece < 3; ++piece) {
                text += samples[(line + piece) % 5] + QStringLiteral("  ");
            }
            painter.drawText(30, 34 + line * 26, text + QString::number(line));
        }
        return drawn;
    }();
    return image;
}

double processCPUSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Reader {
    explicit Reader(std::size_t engines) {
        TesseractTextRecognizer::Dependencies dependencies;
        dependencies.modulePath = TAVRILUNE_TESSERACT_MODULE;
        dependencies.mainExecutor = executor;
        dependencies.runDetached = [](std::function<void()> job) {
            QThreadPool::globalInstance()->start(std::move(job));
        };
        dependencies.log = [](DiagnosticLogLevel, std::string_view) {};
        dependencies.maxEngines = engines;
        recognizer = std::make_unique<TesseractTextRecognizer>(std::move(dependencies));
    }

    void start(const QImage& image, std::stop_token stop = {}) {
        recognizer->recognize(
            image, {"en-US", "zh-Hans"}, std::move(stop),
            [this](PersistenceResult<ScreenshotOCRResult> result) { outcome.emplace(std::move(result)); });
    }

    // Waits for the answer; the number of lines read, or -1 after a failure.
    int finish() {
        executor->drainAfter(++answers);
        const bool succeeded = outcome->succeeded();
        const int lines = succeeded ? static_cast<int>(outcome->value().analysis->lines().size()) : -1;
        outcome.reset();
        return lines;
    }

    int read(const QImage& image) {
        start(image);
        return finish();
    }

    std::shared_ptr<testing::WaitableExecutor> executor = std::make_shared<testing::WaitableExecutor>();
    std::unique_ptr<TesseractTextRecognizer> recognizer;
    std::optional<PersistenceResult<ScreenshotOCRResult>> outcome;
    std::size_t answers = 0;
};

void reportCPU(benchmark::State& state, double cpuBefore) {
    state.counters["process_cpu_s"] =
        benchmark::Counter((processCPUSeconds() - cpuBefore) / static_cast<double>(state.iterations()));
    state.counters["cores"] = std::thread::hardware_concurrency();
}

// Engines already loaded, as from the second recognition on.
void BM_RecognizeScreen1920x1080(benchmark::State& state) {
    Reader reader(static_cast<std::size_t>(state.range(0)));
    reader.read(screen());
    const double cpu = processCPUSeconds();
    int lines = 0;
    for (auto _ : state) {
        lines = reader.read(screen());
    }
    reportCPU(state, cpu);
    state.counters["engines"] = static_cast<double>(state.range(0));
    state.counters["lines"] = lines;
}
BENCHMARK(BM_RecognizeScreen1920x1080)
    ->Arg(4)
    ->Iterations(3)
    ->Repetitions(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecognizeScreen1920x1080)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// A fresh recognizer: its four engines load their languages first.
void BM_RecognizeScreen1920x1080FirstCall(benchmark::State& state) {
    Reader(1).read(QImage(64, 64, QImage::Format_RGB32)); // the module itself, loaded once per process
    const double cpu = processCPUSeconds();
    int lines = 0;
    for (auto _ : state) {
        Reader reader(4);
        lines = reader.read(screen());
    }
    reportCPU(state, cpu);
    state.counters["lines"] = lines;
}
BENCHMARK(BM_RecognizeScreen1920x1080FirstCall)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_RecognizePart800x600(benchmark::State& state) {
    const QImage part = screen().copy(0, 0, 800, 600);
    Reader reader(4);
    reader.read(part);
    const double cpu = processCPUSeconds();
    int lines = 0;
    for (auto _ : state) {
        lines = reader.read(part);
    }
    reportCPU(state, cpu);
    state.counters["lines"] = lines;
}
BENCHMARK(BM_RecognizePart800x600)->Iterations(3)->Repetitions(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// The time from a stop, one second into reading the screen, to the answer.
void BM_CancelScreen1920x1080(benchmark::State& state) {
    Reader reader(4);
    reader.read(screen());
    for (auto _ : state) {
        std::stop_source stop;
        reader.start(screen(), stop.get_token());
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const auto stopped = std::chrono::steady_clock::now();
        stop.request_stop();
        const int lines = reader.finish();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - stopped).count());
        if (lines != -1) {
            state.SkipWithError("the recognition finished before the stop");
        }
    }
}
BENCHMARK(BM_CancelScreen1920x1080)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
