#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/capture/TextAnalysis.h"

// The text recognizer's view of the tesseract engine, which runs in a program of its own
// (tesseract/TesseractEngineProgram.cpp): nothing of the engine library is ever loaded into
// the recognizer's process.
namespace tavrilune::tesseract_engine {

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
    // False once the engine has ended on its own, without being asked to.
    virtual bool running() const = 0;
    // Another engine, started from this one as it is, languages loaded: it loads nothing.
    // Throws std::runtime_error when it cannot.
    virtual std::unique_ptr<Engine> copy() = 0;
};

// Starts the engine program at `program` (built beside this one) on `languages`
// ("chi_sim+eng") from the data folder `dataPath`, and returns its engine once it has
// loaded them. Each engine is a process of its own: letting the engine go ends it (once its
// copies have ended too), and everything the engine library loaded or allocated goes with it. Throws
// std::runtime_error, in words the user can read, when it cannot start or load them, or
// when `stop` is requested before it has: the load then ends at once, with its process.
std::unique_ptr<Engine> startEngine(const std::filesystem::path& program, const std::filesystem::path& dataPath,
                                    const std::string& languages, const std::stop_token& stop = {});

} // namespace tavrilune::tesseract_engine
