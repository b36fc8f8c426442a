#pragma once

#include <filesystem>
#include <stop_token>

#include "core/recording/ScreenRecordExporter.h"
#include "core/recording/ScreenRecordGIFPixels.h"
#include "core/support/FileSystem.h"
#include "core/support/Uuid.h"

namespace tavrilune::ScreenRecordExporter {

// Writes the spool's frames as one looping GIF at `to`: a stable palette over all frames
// (progress to 0.2), then every frame dithered onto it (progress to 1.0, about 100
// reports), through "<to>.part-<UUID>" moved into place at the end. An existing file at
// `to` is removed first. Frames that are not raw files are read with `decodeImage`.
// Throws ExportError, ScreenRecordGIFPixels::PixelError, FileSystemError or, when `stop`
// is requested, CancellationError; then neither the ".part-" file nor `to` is left.
void exportGIF(FileSystem& files, UuidSource& uuids, const ScreenRecordFrameSpoolResult& spool, int fps,
               const std::filesystem::path& to, const Progress& onProgress,
               const ScreenRecordGIFPixels::ImageDecoder& decodeImage, std::stop_token stop);

} // namespace tavrilune::ScreenRecordExporter
