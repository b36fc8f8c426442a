#include "app/panels/collage/CollageRenderJob.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <set>

#include "app/imaging/ImagePreviewCache.h"
#include "app/panels/collage/CollageRenderer.h"
#include "core/support/CancellationError.h"

namespace tavrilune {

CollageImageSource CollageImageSource::of(const ImagePreviewCache& cache) {
    return CollageImageSource{
        [](const QString& path) { return ImagePreviewCache::pixelSize(path); },
        [&cache](const QString& path, int maxPixelSize) { return cache.transientPreview(path, maxPixelSize); }};
}

namespace CollageRenderJob {

namespace {

constexpr int kSmallestRequest = 256;

void throwIfStopped(const std::stop_token& stop) {
    if (stop.stop_requested()) {
        throw CancellationError();
    }
}

QString qtPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// The long sides decodes may ask for: the budget shared equally by `fileCount` files,
// but never beyond the canvas nor, unless the canvas is smaller, below 256.
struct Bounds {
    int lower = 0;
    int upper = 0;
};

Bounds boundsFor(std::size_t fileCount, std::int64_t canvasLongSide) {
    const std::int64_t pixels = std::max<std::int64_t>(
        1, decodeBudgetBytes / std::max<std::int64_t>(1, static_cast<std::int64_t>(fileCount)) / 4);
    const std::int64_t budgetSide =
        std::max<std::int64_t>(kSmallestRequest, static_cast<std::int64_t>(std::sqrt(static_cast<double>(pixels))));
    return Bounds{static_cast<int>(std::min<std::int64_t>(kSmallestRequest, canvasLongSide)),
                  static_cast<int>(std::min(budgetSide, canvasLongSide))};
}

// The long side one slot needs of its file at the slot's zoom.
int sizeForSlot(const CollageLaidOutSlot& slot, std::optional<ImagePixelSize> pixelSize,
                const CollageImagePlacement& placement, const Bounds& bounds) {
    // An unreadable header: the slot's own size stands in for the picture's.
    const double width = pixelSize ? static_cast<double>(pixelSize->width) : std::trunc(slot.width);
    const double height = pixelSize ? static_cast<double>(pixelSize->height) : std::trunc(slot.height);
    const double cover = width >= 1 && height >= 1 && slot.width > 0 && slot.height > 0
                             ? std::max(slot.width / width, slot.height / height)
                             : 1;
    const double scale = placement.zoom * cover;
    const double needed = std::ceil(std::max(scale * width, scale * height));
    if (!(needed > kSmallestRequest - 1)) {
        return bounds.lower;
    }
    return needed < bounds.upper ? static_cast<int>(needed) : bounds.upper;
}

struct Decode {
    std::string path;
    int maxPixelSize = 0;
    QImage image;
};

} // namespace

std::optional<std::vector<std::uint8_t>> run(const CollageRenderSnapshot& snapshot, const CollageImageSource& source,
                                             std::stop_token stop, const ParallelPieces& pieces) {
    throwIfStopped(stop);
    const CollageExportSize::PixelSize canvas =
        CollageExportSize::pixelSize(snapshot.collageTemplate.aspect, snapshot.scale);
    std::map<int, CollageLaidOutSlot> slots;
    for (const CollageLaidOutSlot& slot :
         CollageStyleLayout::layoutSlots(snapshot.collageTemplate, static_cast<double>(canvas.width),
                                         static_cast<double>(canvas.height), snapshot.style, snapshot.scale)) {
        slots.emplace(slot.id, slot);
    }

    std::set<std::string> files;
    for (const auto& [slot, path] : snapshot.imagePaths) {
        files.insert(path);
    }
    if (snapshot.backgroundImagePath) {
        files.insert(*snapshot.backgroundImagePath);
    }
    const Bounds bounds = boundsFor(files.size(), std::max(canvas.width, canvas.height));

    // Each file once, at the size of its most demanding slot.
    std::map<std::string, int> sizes;
    for (const auto& [slotID, path] : snapshot.imagePaths) {
        const auto slot = slots.find(slotID);
        if (slot == slots.end()) {
            continue;
        }
        const auto placement = snapshot.placements.find(slotID);
        const int size = sizeForSlot(
            slot->second, source.pixelSize(qtPath(path)),
            placement != snapshot.placements.end() ? placement->second : CollageImagePlacement::identity(), bounds);
        int& fileSize = sizes[path];
        fileSize = std::max(fileSize, size);
    }

    // The decoded pictures together fit the budget by the sizes chosen above, so all of
    // them may be decoded at once. The background comes last, at the upper bound.
    std::vector<Decode> decodes;
    for (const auto& [path, size] : sizes) {
        decodes.push_back(Decode{path, size, {}});
    }
    if (snapshot.backgroundImagePath) {
        decodes.push_back(Decode{*snapshot.backgroundImagePath, bounds.upper, {}});
    }
    pieces.run(decodes.size(), [&](std::size_t index) {
        throwIfStopped(stop);
        Decode& decode = decodes[index];
        decode.image = source.transientPreview(qtPath(decode.path), decode.maxPixelSize);
    });

    std::map<std::string, const QImage*> decoded;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (!decodes[i].image.isNull()) {
            decoded.emplace(decodes[i].path, &decodes[i].image);
        }
    }
    std::map<int, QImage> images;
    for (const auto& [slotID, path] : snapshot.imagePaths) {
        throwIfStopped(stop);
        if (const auto image = decoded.find(path); image != decoded.end()) {
            images.emplace(slotID, *image->second);
        }
    }
    std::optional<QImage> background;
    if (snapshot.backgroundImagePath && !decodes.back().image.isNull()) {
        background = decodes.back().image;
    }
    return CollageRenderer::renderPNG(snapshot.collageTemplate, images, snapshot.placements, snapshot.style, background,
                                      snapshot.scale, pieces);
}

} // namespace CollageRenderJob

} // namespace tavrilune
