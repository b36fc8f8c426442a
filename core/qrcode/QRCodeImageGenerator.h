#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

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
// gives no usable image; pngEncodingFailed when the PNG cannot be written.
std::vector<std::uint8_t> pngData(std::string_view content, double scale);

} // namespace tavrilune::QRCodeImageGenerator
