// The PDF preview: any bytes give no preview or a PNG of page 1 whose longer side is
// the size asked for at most (a small page is enlarged at most twice), never empty.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/clipboard/ClipboardPasteboardSnapshot.h"
#include "core/support/ImageInfoReader.h"
#include "fuzz/support/FuzzInput.h"

using namespace tavrilune;
using tavrilune::fuzz::FuzzInput;
using tavrilune::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const int maxPixelEdge = static_cast<int>(input.integerInRange(1, 256));
    const std::vector<std::uint8_t> pdf = input.restBytes();
    const std::optional<PasteboardBytes> png = ClipboardPasteboardSnapshot::renderPDFPreview(pdf, maxPixelEdge);
    if (!png) {
        return 0;
    }
    const auto pixels =
        HeaderImageInfoReader::pixelSize(std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
    require(pixels.has_value(), "a preview is a PNG");
    require(pixels->width >= 1 && pixels->height >= 1 && std::max(pixels->width, pixels->height) <= maxPixelEdge,
            "a preview is never empty and never larger than asked");
    return 0;
}
