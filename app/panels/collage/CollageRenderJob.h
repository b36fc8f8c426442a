#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include <QImage>
#include <QString>

#include "core/collage/CollageLayout.h"
#include "core/collage/CollageStyle.h"
#include "core/collage/CollageTemplate.h"
#include "core/support/ImageInfoReader.h"
#include "core/support/ParallelPieces.h"

namespace tavrilune {

class ImagePreviewCache;

// Everything a render needs, copied from the panel so that the render never reads it.
struct CollageRenderSnapshot {
    CollageTemplate collageTemplate;
    // The file of each filled slot that the template has.
    std::map<int, std::string> imagePaths;
    std::map<int, CollageImagePlacement> placements;
    CollageStyle style;
    std::optional<std::string> backgroundImagePath;
    CollageExportScale scale = CollageExportScale::x2;
};

// Where a render's pictures come from: a file's pixel size from its header, and a
// decode of the file with its long side at most the given size. Both are called from
// pool threads, several at once.
struct CollageImageSource {
    std::function<std::optional<ImagePixelSize>(const QString& path)> pixelSize;
    std::function<QImage(const QString& path, int maxPixelSize)> transientPreview;

    // The preview cache's own, which the cache must outlive.
    static CollageImageSource of(const ImagePreviewCache& cache);
};

// The background half of a collage render: decode each file once at the size its most
// demanding slot needs, then draw and encode.
namespace CollageRenderJob {

// All decoded pictures of one render together stay within this many bytes of 4-byte pixels.
inline constexpr std::int64_t decodeBudgetBytes = 134'217'728;

// The PNG of the snapshot's collage, or none when the renderer gives none. Files are
// decoded concurrently on `pieces`; a file that cannot be decoded leaves its slots
// empty. Throws CancellationError when `stop` is requested at the start, before a file
// is decoded or before a slot receives its picture.
std::optional<std::vector<std::uint8_t>> run(const CollageRenderSnapshot& snapshot, const CollageImageSource& source,
                                             std::stop_token stop, const ParallelPieces& pieces);

} // namespace CollageRenderJob

} // namespace tavrilune
