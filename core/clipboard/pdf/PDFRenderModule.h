#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// What the PDF preview and the module that holds the PDF library share. The module is
// loaded at run time by path on the first preview, so this header is the whole of the
// contract: plain values and functions.
namespace tavrilune::pdf_module {

// Straight RGBA, 4 bytes a pixel, rows top to bottom without padding.
struct Picture {
    std::vector<std::uint8_t> rgba;
    int width = 0;
    int height = 0;
};

struct Module {
    // Changes whenever this header changes in a way a loaded module would misread.
    int interfaceVersion = 0;
    // The first page of the document in `pdf`, its longer side `maxPixelEdge` (at most
    // twice its own size), transparent where the page is; nothing when the document
    // cannot be read or the picture would be too large.
    std::optional<Picture> (*renderFirstPage)(const std::uint8_t* pdf, std::size_t size, int maxPixelEdge) = nullptr;
};

inline constexpr int interfaceVersion = 1;
inline constexpr const char* entryPoint = "tavrilune_pdf_module";
inline constexpr const char* fileName = "tavrilune_pdf.so";

} // namespace tavrilune::pdf_module
