#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include <QImage>
#include <QSizeF>

#include "core/model/ClipboardRecord.h"
#include "core/support/FileSystem.h"

class QMimeData;

namespace tavrilune::ClotheslineDragPayload {

// The private type a dragged record's identifier travels under; no part of the program
// reads it back.
inline constexpr std::string_view recordIDType = "local.tavrilune.record-id";
// The drag image's longer side at most, in points.
inline constexpr double maximumImageSide = 240;
// The preview size of an image record's drag image, in pixels.
inline constexpr int imagePreviewPixels = 512;

// The one data set a drag of `record` carries (a drag carries one): text and links as
// plain text; a picture that came with a pasteboard snapshot as every representation of
// the snapshot; any other picture as its file's bytes, read only when a target asks;
// files as a URI list of those still there. Null when the record has nothing to offer.
// `files` must outlive the data it makes.
std::unique_ptr<QMimeData> mimeData(const ClipboardRecord& record, std::shared_ptr<FileSystem> files);

// What the drag image is made from: an image record's cached preview, else the picture
// pinning the record would show.
struct ImageSources {
    // The cached preview of the file at `path`, at most imagePreviewPixels; null when not
    // cached.
    std::function<QImage(const std::string& path)> cachedPreview;
    std::function<std::optional<QImage>(const ClipboardRecord&)> pinImage;
    // Starts decoding the preview of the file at `path` off the main thread, for an image
    // record whose preview is not cached: its drag starts with the block meanwhile.
    std::function<void(const std::string& path)> decodePreview = {};
};

// The picture under the pointer while `record` is dragged, never null: a 120 × 60 block
// of `fallback` when nothing else can be had yet. Image records never take the pin
// picture.
QImage dragImage(const ClipboardRecord& record, const ImageSources& sources, const QColor& fallback);

// The size `image` is shown at: its size in points, the longer side held to
// maximumImageSide.
QSizeF displaySize(const QImage& image);

} // namespace tavrilune::ClotheslineDragPayload
