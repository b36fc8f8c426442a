#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "core/qrcode/module/QRCodeModule.h"

// Renders QR codes as PNG images.
namespace tavrilune::QRCodeImageGenerator {

// The width of the light border around the symbol, in modules; readers need it to find
// the symbol's edge.
inline constexpr int quietZoneModules = 4;

// A PNG of the QR code (error-correction level M) whose message is the UTF-8 bytes of
// the trimmed content: dark modules black, light ones and the quiet zone white, each
// module `scale` pixels square (a fractional scale rounds the image outward and samples
// the nearest module). 8-bit grey.
// Throws QRCodeError: emptyContent when the content trims to nothing; generationFailed
// when the content does not fit a QR symbol at level M, the encoder fails or the scale
// gives no usable image; pngEncodingFailed when the PNG cannot be written; moduleMissing
// when the encoder's module cannot be loaded.
std::vector<std::uint8_t> pngData(std::string_view content, double scale);

// The encoder's module at `path`; throws QRCodeError (moduleMissing) when it cannot be
// loaded or is from another build.
const qrcode_module::Module& loadQRCodeModule(const std::filesystem::path& path);

// The program's QR module, beside the program (or in the build's folder), loaded by the
// first call, which maps the encoder's library. One that could not be loaded is looked for
// again by the next call, so that putting the file back needs no restart.
const qrcode_module::Module& qrCodeModule();

} // namespace tavrilune::QRCodeImageGenerator
