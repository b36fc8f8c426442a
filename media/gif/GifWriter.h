#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "core/recording/ScreenRecordGIFPixels.h"
#include "core/support/FileSystem.h"

struct GifFileType;

namespace tavrilune {

// An animated GIF written with giflib onto a file of the FileSystem port: one global
// colour table, looping for ever, every frame shown for the same delay and opaque.
// Every failure of giflib, writes included, throws ScreenRecordExporter::ExportError,
// carrying the errno of a write or close that failed.
class GifWriter {
public:
    GifWriter(std::unique_ptr<WritableFile> file, int width, int height,
              const ScreenRecordGIFPixels::StablePalette& palette, int delayCentiseconds);
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // One frame of width × height palette indices, rows top-down, placed at the top left.
    void addFrame(std::span<const std::uint8_t> indices, int width, int height);
    // Writes the trailer and closes the file.
    void finish();

    // The frame delay for a frame rate: 1/fps s in whole centiseconds, at least 4 (browsers
    // slow shorter delays down), and 100 for a rate of 0 or less.
    static int delayCentiseconds(int fps);

private:
    static int write(GifFileType* gif, const std::uint8_t* data, int size);
    void check(int result) const;

    std::unique_ptr<WritableFile> file_;
    GifFileType* gif_ = nullptr;
    int delayCentiseconds_;
    // giflib ignores the outcome of some of its writes, so the writer remembers the errno
    // of the first that failed.
    int writeError_ = 0;
};

} // namespace tavrilune
