// The GIF spool's frame files read back for export: a raw file with any recorded sizes,
// or an image file, loads only when it holds the rows it claims; a frame that loads
// goes through the indexing pass (and, as the first byte says, the palette pass) and
// gives one palette index per pixel.

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include <QString>

#include "app/capture/recording/ScreenRecordGIFImage.h"
#include "core/recording/ScreenRecordGIFPixels.h"
#include "fuzz/support/FuzzFiles.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/QuietQtMessages.h"

using namespace tavrilune;
using namespace tavrilune::ScreenRecordGIFPixels;
using tavrilune::fuzz::FuzzInput;
using tavrilune::fuzz::isDocumented;
using tavrilune::fuzz::require;

namespace {

// Mostly small sides, sometimes any 64-bit value, as a damaged spool might record.
std::int64_t side(FuzzInput& input) {
    return input.flag() ? static_cast<std::int64_t>(input.integer()) : input.integerInRange(-2, 70);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const bool withPalettePass = input.flag();
    const bool isRaw = input.flag();
    ScreenRecordFrameFile frame;
    frame.width = side(input);
    frame.height = side(input);
    const bool packed = input.flag() && frame.width >= 0 && frame.width < (1 << 20);
    frame.bytesPerRow = packed ? frame.width * 4 : side(input);
    frame.bitmapInfo = input.flag() ? kRGBXBitmapInfo : static_cast<std::uint32_t>(input.integer());
    frame.url = fuzz::scratchFolder() / (isRaw ? "000000.raw" : "000000.png");
    fuzz::writeFile(frame.url, input.restBytes());

    const FrameLoader load = [](const ScreenRecordFrameFile& file) { return loadPrepared(file, decodeImageFile); };
    const std::optional<Prepared> prepared = load(frame);
    if (!prepared) {
        return 0;
    }
    require(prepared->width > 0 && prepared->height > 0 && prepared->bytesPerRow >= 4 * prepared->width &&
                prepared->size / static_cast<std::uint64_t>(prepared->bytesPerRow) >=
                    static_cast<std::uint64_t>(prepared->height),
            "a loaded frame holds the rows it claims");
    if (isRaw) {
        require(prepared->width == frame.width && prepared->height == frame.height, "a raw frame keeps its sizes");
    }
    // A mapper costs a 16 MiB cache: most runs share one over a fixed palette.
    static ColorMapper sharedMapper(StablePalette{{0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 128, 255}});
    try {
        std::optional<ColorMapper> ownMapper;
        if (withPalettePass) {
            ownMapper.emplace(makeStablePalette({frame}, load, {}, std::stop_token()));
        }
        ColorMapper& mapper = ownMapper ? *ownMapper : sharedMapper;
        const std::vector<std::uint8_t> indices = indexedFrame(*prepared, mapper, std::stop_token());
        require(indices.size() == static_cast<std::size_t>(prepared->width * prepared->height),
                "a frame gives one palette index per pixel");
        for (const std::uint8_t index : indices) {
            require(index < mapper.palette().colorCount(), "every index names a palette colour");
        }
    } catch (...) {
        isDocumented<PixelError>(std::current_exception());
    }
    return 0;
}
