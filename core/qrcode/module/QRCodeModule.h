#pragma once

#include <optional>
#include <string_view>
#include <vector>

// What the program and its QR module share. The module holds the only code that links the
// QR encoder; the program loads it by path on the first code it makes, so that launching
// maps none of it.
namespace tavrilune::qrcode_module {

inline constexpr int interfaceVersion = 1;
inline constexpr const char* entryPoint = "tavrilune_qrcode_module";
inline constexpr const char* fileName = "tavrilune_qrencode.so";

// A QR symbol: `width` modules square, row by row, true for a dark module.
struct Symbol {
    int width = 0;
    std::vector<bool> dark;
};

struct Module {
    int interfaceVersion;
    // The symbol of `message` at error-correction level M in 8-bit mode, which keeps the
    // message byte for byte; nothing when it does not fit a symbol or the encoder fails.
    std::optional<Symbol> (*encode)(std::string_view message);
};

} // namespace tavrilune::qrcode_module
