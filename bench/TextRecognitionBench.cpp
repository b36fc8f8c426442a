// Reading the text of a dense 1920 × 1080 screen (40 lines of mixed Chinese and English
// at 15 and 16 px) and of an 800 × 600 part of it with the tesseract recognizer as the
// program runs it: engine processes driven from the thread pool. The work runs in those
// processes, so each benchmark reports the processor seconds of this process and of its
// engines as a counter.

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include <QImage>
#include <QProcess>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include "app/platform/linux/TesseractTextRecognizer.h"
#include "bench/TextRecognitionPage.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/WaitableExecutor.h"

namespace {

using namespace tavrilune;

const QImage& screen() { return bench::textScreen(); }

double seconds(const rusage& usage) {
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A running process's processor seconds and those of the children it has waited for.
double runningProcessSeconds(pid_t process) {
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos) {
        return 0;
    }
    // After the name: state and 10 more fields, then utime, stime, cutime and cstime.
    std::istringstream fields(line.substr(nameEnd + 1));
    std::string skipped;
    for (int field = 0; field < 11; ++field) {
        fields >> skipped;
    }
    double ticks = 0;
    for (int field = 0; field < 4; ++field) {
        double value = 0;
        fields >> value;
        ticks += value;
    }
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// This process's processor seconds, its engines' (running or waited for) and their copies'.
double processCPUSeconds() {
    rusage self{};
    rusage waited{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &waited);
    double total = seconds(self) + seconds(waited);
    for (const pid_t process : testing::descendantProcesses(::getpid(), "")) {
        total += runningProcessSeconds(process);
    }
    return total;
}

struct Reader {
    explicit Reader(std::size_t engines, const char* enginePath = TAVRILUNE_TESSERACT_ENGINE) {
        TesseractTextRecognizer::Dependencies dependencies;
        dependencies.enginePath = enginePath;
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
void recognizeScreen(benchmark::State& state, const char* enginePath) {
    Reader reader(static_cast<std::size_t>(state.range(0)), enginePath);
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
void BM_RecognizeScreen1920x1080(benchmark::State& state) { recognizeScreen(state, TAVRILUNE_TESSERACT_ENGINE); }
// The same with engines that leave the library's parallel constructs to the OpenMP
// runtime, held to one thread: what the engine's own running of them saves.
void BM_RecognizeScreen1920x1080ThroughOpenMPRuntime(benchmark::State& state) {
    recognizeScreen(state, TAVRILUNE_TESSERACT_OPENMP_ENGINE);
}
BENCHMARK(BM_RecognizeScreen1920x1080ThroughOpenMPRuntime)
    ->Arg(4)
    ->Iterations(3)
    ->Repetitions(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecognizeScreen1920x1080)
    ->Arg(4)
    ->Iterations(3)
    ->Repetitions(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecognizeScreen1920x1080)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// A fresh recognizer: its four engines load their languages first.
void BM_RecognizeScreen1920x1080FirstCall(benchmark::State& state) {
    Reader(1).read(QImage(64, 64, QImage::Format_RGB32)); // the engine program's files, read once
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

// The first recognition after launch, from the press of the OCR button to the text, each
// in a process of its own (bench/tools/FirstTextRecognition.cpp): the capture began
// loading the recognizer range(0) ms before the press, the time the region took to
// choose; -1 loads nothing ahead.
void BM_FirstUseOfCrop700x180(benchmark::State& state) {
    for (auto _ : state) {
        QProcess first;
        first.start(QStringLiteral(TAVRILUNE_FIRST_TEXT_RECOGNITION),
                    {QStringLiteral(TAVRILUNE_TESSERACT_ENGINE), QString::number(state.range(0))});
        const QList<QByteArray> figures =
            first.waitForFinished(60000) ? first.readAllStandardOutput().trimmed().split(' ') : QList<QByteArray>{};
        if (first.exitCode() != 0 || figures.size() != 2) {
            state.SkipWithError("the first recognition failed");
            break;
        }
        state.SetIterationTime(figures[0].toDouble() / 1000);
        state.counters["lines"] = figures[1].toDouble();
    }
}
// Three timed runs, each a process started anew.
void processRuns(benchmark::internal::Benchmark* runs) {
    runs->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_FirstUseOfCrop700x180)->Arg(-1)->Arg(0)->Arg(500)->Arg(1000)->Apply(processRuns);

// The tesseract command line on the same crop saved to a file, from its start to its exit:
// as a user runs it (0), and held to one thread as the program's engines are (1).
void BM_CommandLineOnCrop700x180(benchmark::State& state) {
    char path[] = "/tmp/tavrilune-bench-crop-XXXXXX.png";
    const int descriptor = ::mkstemps(path, 4);
    if (descriptor < 0 || !bench::textCrop().save(QString::fromLocal8Bit(path), "PNG")) {
        state.SkipWithError("cannot write the crop");
        return;
    }
    ::close(descriptor);
    for (auto _ : state) {
        QProcess tesseract;
        if (state.range(0) == 1) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
            tesseract.setProcessEnvironment(environment);
        }
        const auto started = std::chrono::steady_clock::now();
        tesseract.start(QStringLiteral("tesseract"), {QString::fromLocal8Bit(path), QStringLiteral("stdout"),
                                                      QStringLiteral("-l"), QStringLiteral("chi_sim+eng")});
        if (!tesseract.waitForFinished(60000) || tesseract.exitCode() != 0) {
            state.SkipWithError("tesseract failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        state.counters["lines"] = static_cast<double>(tesseract.readAllStandardOutput().trimmed().count('\n') + 1);
    }
    ::unlink(path);
}
BENCHMARK(BM_CommandLineOnCrop700x180)->Arg(0)->Arg(1)->Apply(processRuns);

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
