// The whole render job of a nine-photo collage at 3x: decoding nine 4032 × 3024 JPEG
// photos and a background photo at the sizes their slots need, drawing, and encoding
// the PNG, on the thread pool as the program runs it. Reports the peak growth of
// resident memory during a render and the PNG's size against libpng's defaults.
// Also the first fill of the panel: nine 4320 × 3240 photos, their column thumbnails
// and their slot previews asked of a cold preview cache, until every slot's arrived.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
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
QImage photo(int seed, int width, int height) {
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

// Distinct JPEG photos at quality 90, made once per run: for a render nine for the slots
// and one for the background.
class Photos {
public:
    static const Photos& shared() {
        static const Photos photos(4032, 3024, 10);
        return photos;
    }
    static const Photos& large() {
        static const Photos photos(4320, 3240, 9);
        return photos;
    }

    std::vector<std::string> paths;

private:
    Photos(int width, int height, int count) {
        for (int i = 0; i < count; ++i) {
            const QString path = folder_.filePath(QStringLiteral("photo%1.jpg").arg(i));
            QImageWriter writer(path, "jpeg");
            writer.setQuality(90);
            if (!writer.write(photo(i, width, height))) {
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

// The panel asks for every listed picture's 240-pixel thumbnail as its column shows, then
// for the 768-pixel previews of the slots an auto-fill gave them; timed until the last
// slot preview has come back, through the cache's own pool and gate.
void firstFill(benchmark::State& state) {
    bench::ensureOffscreenApplication();
    const std::vector<std::string>& paths = Photos::large().paths;
    for (auto _ : state) {
        auto executor = std::make_shared<ManualExecutor>();
        ImagePreviewCache cache(executor);
        int thumbnails = 0;
        int slots = 0;
        for (const std::string& path : paths) {
            cache.loadPreview(QString::fromStdString(path), 240, {},
                              [&](const QImage& image) { thumbnails += image.isNull() ? 0 : 1; });
        }
        for (const std::string& path : paths) {
            cache.loadPreview(QString::fromStdString(path), 768, {},
                              [&](const QImage& image) { slots += image.width() == 768 ? 1 : 0; });
        }
        int delivered = 0;
        while (delivered < 2 * static_cast<int>(paths.size())) {
            const int ran = executor->drain();
            delivered += ran;
            if (ran == 0) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        if (slots != static_cast<int>(paths.size()) || thumbnails != static_cast<int>(paths.size())) {
            state.SkipWithError("a preview did not arrive at its size");
            break;
        }
    }
}

void registerAll() {
    const auto add = [](const char* name, std::function<void(benchmark::State&)> run) {
        benchmark::RegisterBenchmark(name, std::move(run))
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MeasureProcessCPUTime()
            ->Iterations(3)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true);
    };
    const auto render = [](const char* templateID, int poolThreads) {
        return [templateID, poolThreads](benchmark::State& state) { renderJob(state, templateID, poolThreads); };
    };
    // 4320 × 3240, the first export size past 4096 pixels.
    add("CollageRender/grid9_4x3_x3", render("4x3-9", 0));
    add("CollageRender/grid9_4x3_x3/pool2", render("4x3-9", 2));
    // 5760 × 3240.
    add("CollageRender/grid9_16x9_x3", render("16x9-9", 0));
    add("CollageFirstFill/nine_4320x3240_jpeg", firstFill);
}

const bool registered = (registerAll(), true);

} // namespace
