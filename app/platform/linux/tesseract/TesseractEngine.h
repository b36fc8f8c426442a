#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/capture/TextAnalysis.h"

// What the text recognizer and the module that holds the engine share. The module is
// loaded at run time by path, so this header is the whole of the contract: plain values
// and one interface, nothing with state of its own outside the module.
namespace tavrilune::tesseract_module {

// Straight RGBA, 4 bytes a pixel, rows top to bottom.
struct PageImage {
    const std::uint8_t* rgba = nullptr;
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
};

// A text line the layout found, with the index of its block (a column or a paragraph).
struct LayoutLine {
    TextPixelBox box;
    int block = 0;
};

// A line as the engine read it, with how sure it is of each word (0 to 100).
struct ReadLine {
    TextLine line;
    std::vector<float> wordConfidences;
};

// One engine with its languages loaded. Not thread-safe: one thread uses it at a time.
class Engine {
public:
    virtual ~Engine() = default;

    // Takes a copy of the page that the calls below read.
    virtual void setPage(const PageImage& page) = 0;
    // The page's text lines in reading order; the lines of blocks the layout takes for
    // pictures, rules or noise are left out.
    virtual std::vector<LayoutLine> layoutLines() = 0;
    // Recognises the lines inside `area` of the page, boxes in page pixels; nothing when a
    // stop was requested meanwhile (the engine is then cleared and ready for a new page).
    // Throws std::runtime_error when the engine fails.
    virtual std::optional<std::vector<ReadLine>> recognize(const TextPixelBox& area, const std::stop_token& stop) = 0;
    // Lets go of the page.
    virtual void clear() = 0;
};

struct Module {
    // Changes whenever this header changes in a way a loaded module would misread.
    int interfaceVersion = 0;
    // An engine reading `languages` ("eng+chi_sim") from the data folder, or nothing with
    // the reason in `error`.
    std::unique_ptr<Engine> (*createEngine)(const char* dataPath, const char* languages, std::string& error) = nullptr;
    // Frees the language dictionaries the engines share, kept past their last engine
    // until this is called; those of engines still alive stay.
    void (*freeSharedData)() = nullptr;
};

inline constexpr int interfaceVersion = 3;
inline constexpr const char* entryPoint = "tavrilune_tesseract_module";

} // namespace tavrilune::tesseract_module
