// Previews of large pictures through the decode gate: ten 4000 × 3000 photographs and ten
// 3840 × 2160 screenshots at 512 pixels, each kind alone, and a cache hit. The targets:
// all twenty within 1 s, a photograph within 40 ms and a screenshot within 150 ms, peak
// resident memory growing by at most 150 MB, a hit within 5 µs.

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <latch>
#include <random>
#include <string>
#include <vector>

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "app/imaging/ImageDecoding.h"
#include "app/imaging/ImagePreviewCache.h"
#include "bench/SharedFixtures.h"

namespace {

using namespace tavrilune;

constexpr int kPreviewSize = 512;

QGuiApplication& application() {
    static int argumentCount = 1;
    static char name[] = "ImagePreviewBench";
    static char* arguments[] = {name, nullptr};
    return bench::shared<QGuiApplication>("application", [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QGuiApplication>(argumentCount, arguments);
    });
}

// A photograph-like picture: smooth gradients under fine noise, which JPEG keeps.
QImage photograph(int seed) {
    QImage image(4000, 3000, QImage::Format_RGB32);
    std::mt19937 random(static_cast<unsigned>(seed));
    std::uniform_int_distribution<int> noise(-12, 12);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int r =
                std::clamp(128 + static_cast<int>(100 * std::sin((x + seed * 97) / 300.0)) + noise(random), 0, 255);
            const int g = std::clamp(y * 255 / 3000 + noise(random), 0, 255);
            const int b = std::clamp(200 - x * 150 / 4000 + noise(random), 0, 255);
            line[x] = qRgb(r, g, b);
        }
    }
    return image;
}

// A screenshot-like picture: flat panels, lines of text and a few photographs.
QImage screenshot(int seed) {
    application();
    QImage image(3840, 2160, QImage::Format_RGB32);
    image.fill(QColor(245, 245, 247));
    QPainter painter(&image);
    painter.fillRect(0, 0, 3840, 80, QColor(40, 40, 48));
    painter.fillRect(0, 80, 600, 2080, QColor(230, 232, 236));
    painter.setPen(Qt::black);
    QFont font;
    font.setPixelSize(28);
    painter.setFont(font);
    for (int line = 0; line < 60; ++line) {
        painter.drawText(
            660, 140 + line * 34,
            QStringLiteral("Line %1 of window %2: the quick brown fox jumps over the lazy dog").arg(line).arg(seed));
    }
    painter.drawImage(QRect(2400, 300, 1200, 900), photograph(seed).copy(0, 0, 1200, 900));
    return image;
}

struct Pictures {
    std::filesystem::path folder;
    std::vector<QString> photographs;
    std::vector<QString> screenshots;
};

const Pictures& pictures() {
    static const Pictures made = [] {
        Pictures result;
        result.folder = std::filesystem::temp_directory_path() / "tavrilune-image-preview-bench";
        std::filesystem::create_directories(result.folder);
        for (int index = 0; index < 10; ++index) {
            const QString jpeg =
                QString::fromStdString((result.folder / ("photo-" + std::to_string(index) + ".jpg")).string());
            const QString png =
                QString::fromStdString((result.folder / ("screen-" + std::to_string(index) + ".png")).string());
            if (!QFileInfo::exists(jpeg)) {
                photograph(index).save(jpeg, "JPEG", 90);
            }
            if (!QFileInfo::exists(png)) {
                screenshot(index).save(png, "PNG");
            }
            result.photographs.push_back(jpeg);
            result.screenshots.push_back(png);
        }
        return result;
    }();
    return made;
}

// Completions run where they are posted; the benchmark only counts them.
class InlineExecutor final : public MainExecutor {
public:
    void post(std::function<void()> job) override { job(); }
};

// Kilobytes of a line of /proc/self/status ("VmHWM", "VmRSS").
long statusKilobytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) {
            return std::stol(line.substr(line.find(':') + 1));
        }
    }
    return 0;
}

// Lowers the peak-resident mark to the current size, so that the growth measured is
// this benchmark's own.
void resetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_TwentyPreviewsThroughTheGate_10x4000x3000Jpeg_10x3840x2160Png(benchmark::State& state) {
    const Pictures& files = pictures();
    std::vector<QString> paths = files.photographs;
    paths.insert(paths.end(), files.screenshots.begin(), files.screenshots.end());
    double peakGrowthMB = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto cache = std::make_unique<ImagePreviewCache>(std::make_shared<InlineExecutor>());
        resetPeakResident();
        const long before = statusKilobytes("VmRSS");
        std::latch finished(static_cast<std::ptrdiff_t>(paths.size()));
        std::atomic<int> decoded = 0;
        state.ResumeTiming();

        for (const QString& path : paths) {
            cache->loadPreview(path, kPreviewSize, std::stop_token(), [&](QImage image) {
                if (!image.isNull()) {
                    ++decoded;
                }
                finished.count_down();
            });
        }
        finished.wait();

        state.PauseTiming();
        peakGrowthMB = std::max(peakGrowthMB, (statusKilobytes("VmHWM") - before) / 1024.0);
        if (decoded != static_cast<int>(paths.size())) {
            state.SkipWithError("a preview failed to decode");
        }
        cache.reset();
        state.ResumeTiming();
    }
    state.counters["peakGrowthMB"] = peakGrowthMB;
}
BENCHMARK(BM_TwentyPreviewsThroughTheGate_10x4000x3000Jpeg_10x3840x2160Png)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void decodeEach(benchmark::State& state, const std::vector<QString>& paths) {
    std::size_t index = 0;
    for (auto _ : state) {
        const QImage image = ImageDecoding::decode(paths[index++ % paths.size()], kPreviewSize);
        if (image.isNull()) {
            state.SkipWithError("decode failed");
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_DecodeJpeg4000x3000At512(benchmark::State& state) { decodeEach(state, pictures().photographs); }
BENCHMARK(BM_DecodeJpeg4000x3000At512)->Unit(benchmark::kMillisecond);

void BM_DecodePng3840x2160At512(benchmark::State& state) { decodeEach(state, pictures().screenshots); }
BENCHMARK(BM_DecodePng3840x2160At512)->Unit(benchmark::kMillisecond);

void BM_CacheHit512(benchmark::State& state) {
    ImagePreviewCache cache(std::make_shared<InlineExecutor>());
    const QString path = pictures().photographs.front();
    if (cache.preview(path, kPreviewSize).isNull()) {
        state.SkipWithError("decode failed");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.cachedPreview(path, kPreviewSize));
    }
}
BENCHMARK(BM_CacheHit512)->Unit(benchmark::kMicrosecond);

} // namespace
