// The whole render job of a nine-photo collage at 3x: decoding nine 4032 × 3024 JPEG
// photos and a background photo at the sizes their slots need, drawing, and encoding
// the PNG, on the thread pool as the program runs it. Reports the peak growth of
// resident memory during a render and the PNG's size against libpng's defaults.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QThreadPool>
#include <benchmark/benchmark.h>
#include <png.h>

#include "app/imaging/ImagePreviewCache.h"
#include "app/panels/collage/CollageRenderJob.h"
#include "bench/OffscreenApplication.h"
#include "core/support/fake/ManualExecutor.h"

namespace {

using namespace tavrilune;

// Smooth colour gradients under per-pixel noise, as a camera's photo compresses.
QImage photo(int seed) {
    constexpr int width = 4032;
    constexpr int height = 3024;
    QImage image(width, height, QImage::Format_RGB32);
    std::uint32_t noise = 2654435761u * static_cast<std::uint32_t>(seed + 1);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int jitter = static_cast<int>(noise >> 27) - 16;
            const int r = (x * 255 / width + seed * 40) % 256;
            const int g = (y * 255 / height + seed * 70) % 256;
            const int b = ((x + y) * 255 / (width + height) + seed * 25) % 256;
            line[x] =
                qRgb(std::clamp(r + jitter, 0, 255), std::clamp(g + jitter, 0, 255), std::clamp(b + jitter, 0, 255));
        }
    }
    return image;
}

// Ten distinct JPEG photos at quality 90, made once per run: nine for the slots and one
// for the background.
class Photos {
public:
    static const Photos& shared() {
        static const Photos photos;
        return photos;
    }

    std::vector<std::string> paths;

private:
    Photos() {
        for (int i = 0; i < 10; ++i) {
            const QString path = folder_.filePath(QStringLiteral("photo%1.jpg").arg(i));
            QImageWriter writer(path, "jpeg");
            writer.setQuality(90);
            if (!writer.write(photo(i))) {
                qFatal("cannot write %s", qPrintable(path));
            }
            paths.push_back(path.toStdString());
        }
    }

    QTemporaryDir folder_;
};

std::int64_t statusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::stoll(line.substr(std::strlen(field)));
        }
    }
    return 0;
}

// Sets the peak resident size back to the current one.
void resetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The size libpng gives the same pixels with its default compression and filters.
std::size_t libpngDefaultSize(const std::vector<std::uint8_t>& png) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
        return 0;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        return 0;
    }
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, nullptr)) {
        return 0;
    }
    return size;
}

CollageRenderSnapshot snapshot(const std::string& templateID) {
    const Photos& photos = Photos::shared();
    CollageRenderSnapshot result;
    result.collageTemplate = *CollageTemplateCatalog::templateWithID(templateID);
    for (int slot = 0; slot < 9; ++slot) {
        result.imagePaths.emplace(slot, photos.paths[static_cast<std::size_t>(slot)]);
    }
    result.style.backgroundImagePath = photos.paths[9];
    result.backgroundImagePath = result.style.backgroundImagePath;
    result.scale = CollageExportScale::x3;
    return result;
}

void renderJob(benchmark::State& state, const std::string& templateID, int poolThreads) {
    bench::ensureOffscreenApplication();
    const CollageRenderSnapshot collage = snapshot(templateID);
    QThreadPool& pool = *QThreadPool::globalInstance();
    const int previousThreads = pool.maxThreadCount();
    if (poolThreads > 0) {
        pool.setMaxThreadCount(poolThreads);
    }
    const ImagePreviewCache cache(std::make_shared<ManualExecutor>());
    const CollageImageSource source = CollageImageSource::of(cache);
    const ParallelPieces pieces([&pool](std::function<void()> job) { pool.start(std::move(job)); });

    std::optional<std::vector<std::uint8_t>> png;
    std::int64_t peakGrowth = 0;
    for (auto _ : state) {
        png.reset();
        const std::int64_t before = statusKilobytes("VmRSS:");
        resetPeakResident();
        std::promise<std::optional<std::vector<std::uint8_t>>> rendered;
        pool.start([&] { rendered.set_value(CollageRenderJob::run(collage, source, {}, pieces)); });
        png = rendered.get_future().get();
        peakGrowth = std::max(peakGrowth, statusKilobytes("VmHWM:") - before);
        if (!png) {
            state.SkipWithError("no PNG");
            break;
        }
    }
    pool.setMaxThreadCount(previousThreads);
    if (!png) {
        return;
    }
    state.counters["peakResidentGrowthMB"] = static_cast<double>(peakGrowth) / 1024;
    state.counters["pngMB"] = static_cast<double>(png->size()) / (1024 * 1024);
    // libpng's default level is slow: measured once per collage.
    static std::map<std::string, std::size_t> references;
    if (!references.contains(templateID)) {
        references[templateID] = libpngDefaultSize(*png);
    }
    if (const std::size_t reference = references[templateID]; reference > 0) {
        state.counters["pngVsLibpngDefault"] = static_cast<double>(png->size()) / static_cast<double>(reference);
    }
}

void registerAll() {
    const auto add = [](const char* name, const char* templateID, int poolThreads) {
        benchmark::RegisterBenchmark(
            name, [templateID, poolThreads](benchmark::State& state) { renderJob(state, templateID, poolThreads); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MeasureProcessCPUTime()
            ->Iterations(3)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true);
    };
    // 4320 × 3240, the first export size past 4096 pixels.
    add("CollageRender/grid9_4x3_x3", "4x3-9", 0);
    add("CollageRender/grid9_4x3_x3/pool2", "4x3-9", 2);
    // 5760 × 3240.
    add("CollageRender/grid9_16x9_x3", "16x9-9", 0);
}

const bool registered = (registerAll(), true);

} // namespace
