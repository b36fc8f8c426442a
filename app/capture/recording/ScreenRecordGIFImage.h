#pragma once

#include <filesystem>
#include <optional>

#include <QImage>

#include "core/recording/ScreenRecordGIFPixels.h"

// The Qt half of the GIF frame pixels: turning an image into a frame of the spool's
// format, and reading an image file as one.
namespace tavrilune::ScreenRecordGIFPixels {

// The image fitted within `maxEdge` (sides at least 1), drawn opaque over white as
// memory R, G, B, X; smooth scaling only when the size changes. Nothing for a null image.
std::optional<Prepared> prepare(const QImage& image, double maxEdge);

// The first image of a file, prepared within 800 pixels; nothing when it does not decode.
std::optional<Prepared> decodeImageFile(const std::filesystem::path& path);

} // namespace tavrilune::ScreenRecordGIFPixels
