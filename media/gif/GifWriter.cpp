#include "media/gif/GifWriter.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <string_view>
#include <vector>

#include "core/recording/ScreenRecordExporter.h"

namespace tavrilune {

namespace {

[[noreturn]] void fail(int errorNumber = 0) { throw ScreenRecordExporter::ExportError::gifFailed(errorNumber); }

struct ColorMapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// giflib takes colour tables of 2, 4, … 256 entries only; the padding is never referenced.
std::unique_ptr<ColorMapObject, ColorMapDeleter> colorMap(const ScreenRecordGIFPixels::StablePalette& palette) {
    const auto colors = static_cast<int>(palette.colorCount());
    if (colors < 2 || colors > 256) {
        fail();
    }
    int size = 2;
    while (size < colors) {
        size *= 2;
    }
    std::vector<GifColorType> entries(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
    for (int i = 0; i < colors; ++i) {
        const auto offset = static_cast<std::size_t>(i) * 3;
        entries[static_cast<std::size_t>(i)] = {palette.colorTable[offset], palette.colorTable[offset + 1],
                                                palette.colorTable[offset + 2]};
    }
    std::unique_ptr<ColorMapObject, ColorMapDeleter> map(GifMakeMapObject(size, entries.data()));
    if (!map) {
        fail();
    }
    return map;
}

} // namespace

void GifWriter::check(int result) const {
    if (result != GIF_OK || writeError_ != 0) {
        fail(writeError_);
    }
}

int GifWriter::delayCentiseconds(int fps) {
    if (fps <= 0) {
        return 100;
    }
    return static_cast<int>(std::lround(std::max(1.0 / fps, 0.04) * 100));
}

GifWriter::GifWriter(std::unique_ptr<WritableFile> file, int width, int height,
                     const ScreenRecordGIFPixels::StablePalette& palette, int delayCentiseconds)
    : file_(std::move(file)), delayCentiseconds_(delayCentiseconds) {
    const auto map = colorMap(palette);
    int error = 0;
    gif_ = EGifOpen(this, &GifWriter::write, &error);
    if (gif_ == nullptr) {
        fail();
    }
    try {
        EGifSetGifVersion(gif_, true);
        check(EGifPutScreenDesc(gif_, width, height, map->BitsPerPixel, 0, map.get()));
        // NETSCAPE2.0 with a loop count of 0: play for ever.
        static constexpr std::string_view application = "NETSCAPE2.0";
        static constexpr std::array<GifByteType, 3> loop{1, 0, 0};
        check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE));
        check(EGifPutExtensionBlock(gif_, static_cast<int>(application.size()), application.data()));
        check(EGifPutExtensionBlock(gif_, static_cast<int>(loop.size()), loop.data()));
        check(EGifPutExtensionTrailer(gif_));
    } catch (...) {
        EGifCloseFile(std::exchange(gif_, nullptr), &error);
        throw;
    }
}

GifWriter::~GifWriter() {
    if (gif_ != nullptr) {
        int error = 0;
        EGifCloseFile(gif_, &error);
    }
}

void GifWriter::addFrame(std::span<const std::uint8_t> indices, int width, int height) {
    if (width <= 0 || height <= 0 || indices.size() != static_cast<std::size_t>(width) * height) {
        fail();
    }
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.DelayTime = delayCentiseconds_;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const auto length = EGifGCBToExtension(&control, extension);
    check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension));
    check(EGifPutImageDesc(gif_, 0, 0, width, height, false, nullptr));
    for (int row = 0; row < height; ++row) {
        // giflib takes the line as mutable but only reads it.
        auto* line = const_cast<GifPixelType*>(indices.data() + static_cast<std::size_t>(row) * width);
        check(EGifPutLine(gif_, line, width));
    }
}

void GifWriter::finish() {
    int error = 0;
    GifFileType* gif = std::exchange(gif_, nullptr);
    // EGifCloseFile frees the handle whatever it returns.
    check(EGifCloseFile(gif, &error));
    try {
        file_->close();
    } catch (const FileSystemError& error) {
        fail(error.errorNumber());
    }
}

int GifWriter::write(GifFileType* gif, const std::uint8_t* data, int size) {
    auto& self = *static_cast<GifWriter*>(gif->UserData);
    try {
        self.file_->write(std::string_view(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size)));
    } catch (const FileSystemError& error) {
        self.writeError_ = error.errorNumber() != 0 ? error.errorNumber() : EIO;
        return 0;
    }
    return size;
}

} // namespace tavrilune
