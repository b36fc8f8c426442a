#include "media/gif/ScreenRecordGIFExport.h"

#include <algorithm>
#include <memory>

#include "core/support/CancellationError.h"
#include "media/gif/GifWriter.h"

namespace tavrilune::ScreenRecordExporter {

namespace fs = std::filesystem;
using namespace ScreenRecordGIFPixels;

namespace {

void checkStop(const std::stop_token& stop) {
    if (stop.stop_requested()) {
        throw CancellationError();
    }
}

void removeIfPresent(FileSystem& files, const fs::path& path) {
    if (files.status(path)) {
        files.remove(path);
    }
}

void removeQuietly(FileSystem& files, const fs::path& path) {
    try {
        files.remove(path);
    } catch (const FileSystemError&) {
        // Already gone, or nothing more can be done about it.
    }
}

void writeGIF(FileSystem& files, const ScreenRecordFrameSpoolResult& spool, int fps, const fs::path& partial,
              const Progress& onProgress, const ImageDecoder& decodeImage, const std::stop_token& stop) {
    const std::vector<ScreenRecordFrameFile>& frames = spool.frames;
    if (frames.empty()) {
        throw ExportError::gifFailed();
    }
    const FrameLoader load = [&](const ScreenRecordFrameFile& frame) { return loadPrepared(frame, decodeImage); };
    ColorMapper mapper(makeStablePalette(frames, load, onProgress, stop));

    std::int64_t width = 1;
    std::int64_t height = 1;
    for (const ScreenRecordFrameFile& frame : frames) {
        width = std::max(width, frame.width);
        height = std::max(height, frame.height);
    }
    GifWriter gif(files.createExclusive(partial, newUserFileMode()), static_cast<int>(width), static_cast<int>(height),
                  mapper.palette(), GifWriter::delayCentiseconds(fps));
    const std::size_t count = frames.size();
    const std::size_t stride = count >= 100 ? count / 100 : 1;
    for (std::size_t i = 0; i < count; ++i) {
        checkStop(stop);
        const std::optional<Prepared> frame = loadPrepared(frames[i], decodeImage);
        if (!frame) {
            throw ExportError::gifFailed();
        }
        const std::vector<std::uint8_t> indices = indexedFrame(*frame, mapper, stop);
        gif.addFrame(indices, static_cast<int>(frame->width), static_cast<int>(frame->height));
        if (onProgress && (i % stride == 0 || i + 1 == count)) {
            onProgress(0.2 + 0.8 * double(i + 1) / double(count));
        }
    }
    gif.finish();
}

} // namespace

void exportGIF(FileSystem& files, UuidSource& uuids, const ScreenRecordFrameSpoolResult& spool, int fps,
               const fs::path& to, const Progress& onProgress, const ImageDecoder& decodeImage, std::stop_token stop) {
    const fs::path partial = partialPath(to, uuids);
    removeIfPresent(files, to);
    removeIfPresent(files, partial);
    try {
        writeGIF(files, spool, fps, partial, onProgress, decodeImage, stop);
        checkStop(stop);
        files.moveReplacing(partial, to);
    } catch (...) {
        removeQuietly(files, partial);
        removeQuietly(files, to);
        throw;
    }
}

} // namespace tavrilune::ScreenRecordExporter
