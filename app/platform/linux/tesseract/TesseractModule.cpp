// The one piece of the program that links the tesseract engine. It is built as a module
// and loaded on the first recognition, so that neither the engine nor its models cost
// anything at start-up.

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include "app/platform/linux/tesseract/TesseractEngine.h"

namespace tavrilune::tesseract_module {

namespace {

struct TextDeleter {
    void operator()(char* text) const { delete[] text; }
};
using OwnedText = std::unique_ptr<char, TextDeleter>;

constexpr int kScreenResolution = 96;

// One thread per engine: the recognizer runs several engines side by side, and each
// spreading its work over every core would make them fight over the cores. The limit
// is one of the calling thread's settings (the OpenMP runtime reads the environment's
// limit only when it loads, which Qt's core library makes happen before `main`), so
// every call into the engine sets it first.
void runOnThisThreadOnly() { omp_set_max_active_levels(0); }

bool cancelRequested(void* stopToken, int /*words*/) {
    return static_cast<const std::stop_token*>(stopToken)->stop_requested();
}

TextPixelBox boxAt(const tesseract::ResultIterator& iterator, tesseract::PageIteratorLevel level) {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    if (!iterator.BoundingBox(level, &left, &top, &right, &bottom)) {
        return {};
    }
    return {left, top, right - left, bottom - top};
}

std::vector<ReadLine> readLines(tesseract::ResultIterator& iterator) {
    std::vector<ReadLine> lines;
    iterator.Begin();
    do {
        if (iterator.Empty(tesseract::RIL_SYMBOL)) {
            continue;
        }
        const OwnedText text(iterator.GetUTF8Text(tesseract::RIL_SYMBOL));
        if (!text || *text == '\0') {
            continue;
        }
        if (lines.empty() || iterator.IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
            lines.push_back({{boxAt(iterator, tesseract::RIL_TEXTLINE), {}}, {}});
        }
        ReadLine& read = lines.back();
        TextLine& line = read.line;
        if (line.words.empty() || iterator.IsAtBeginningOf(tesseract::RIL_WORD)) {
            // The engine counts blanks before a line's first word too (indentation);
            // between lines only the line break counts.
            const int spaces = line.words.empty() ? 0 : iterator.BlanksBeforeWord();
            line.words.push_back({boxAt(iterator, tesseract::RIL_WORD), {}, spaces});
            read.wordConfidences.push_back(iterator.Confidence(tesseract::RIL_WORD));
        }
        line.words.back().symbols.push_back({boxAt(iterator, tesseract::RIL_SYMBOL), text.get()});
    } while (iterator.Next(tesseract::RIL_SYMBOL));
    return lines;
}

// Blocks whose lines are not text: pictures, rules and specks.
bool holdsText(tesseract::PolyBlockType type) {
    switch (type) {
    case tesseract::PT_FLOWING_IMAGE:
    case tesseract::PT_HEADING_IMAGE:
    case tesseract::PT_PULLOUT_IMAGE:
    case tesseract::PT_HORZ_LINE:
    case tesseract::PT_VERT_LINE:
    case tesseract::PT_NOISE: return false;
    default: return true;
    }
}

class TesseractEngine final : public Engine {
public:
    bool init(const char* dataPath, const char* languages) {
        if (api_.Init(dataPath, languages, tesseract::OEM_LSTM_ONLY) != 0) {
            return false;
        }
        // Without it the engine spaces every Chinese word apart ("截图 文字 识别").
        api_.SetVariable("preserve_interword_spaces", "1");
        // The engine's diagnostics ("Estimating resolution as …") would go to stderr.
        api_.SetVariable("debug_file", "/dev/null");
        return true;
    }

    ~TesseractEngine() override { api_.End(); }

    void setPage(const PageImage& page) override {
        runOnThisThreadOnly();
        api_.SetImage(page.rgba, page.width, page.height, 4, page.bytesPerLine);
        // Screens show about 96 pixels an inch. Left to guess from the glyphs, the layout
        // takes large text for a fine print and splits its lines into columns.
        api_.SetSourceResolution(kScreenResolution);
    }

    std::vector<LayoutLine> layoutLines() override {
        runOnThisThreadOnly();
        api_.SetPageSegMode(tesseract::PSM_AUTO);
        const std::unique_ptr<tesseract::PageIterator> iterator(api_.AnalyseLayout());
        std::vector<LayoutLine> lines;
        if (!iterator) {
            return lines;
        }
        int block = -1;
        bool text = false;
        do {
            if (iterator->IsAtBeginningOf(tesseract::RIL_BLOCK)) {
                ++block;
                text = holdsText(iterator->BlockType());
            }
            if (!text) {
                continue;
            }
            int left = 0;
            int top = 0;
            int right = 0;
            int bottom = 0;
            if (iterator->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom)) {
                lines.push_back({{left, top, right - left, bottom - top}, std::max(block, 0)});
            }
        } while (iterator->Next(tesseract::RIL_TEXTLINE));
        return lines;
    }

    std::optional<std::vector<ReadLine>> recognize(const TextPixelBox& area, const std::stop_token& stop) override {
        runOnThisThreadOnly();
        api_.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
        api_.SetRectangle(area.x, area.y, area.width, area.height);
        tesseract::ETEXT_DESC monitor;
        monitor.cancel = &cancelRequested;
        monitor.cancel_this = const_cast<std::stop_token*>(&stop);
        const int status = api_.Recognize(&monitor);
        if (stop.stop_requested()) {
            // Reading the results now would recognise the page again, unmonitored.
            api_.Clear();
            return std::nullopt;
        }
        if (status != 0) {
            throw std::runtime_error("文字识别引擎未能读取这张图片。");
        }
        const std::unique_ptr<tesseract::ResultIterator> iterator(api_.GetIterator());
        if (!iterator) {
            return std::vector<ReadLine>();
        }
        return readLines(*iterator);
    }

    void clear() override { api_.Clear(); }

private:
    tesseract::TessBaseAPI api_;
};

std::unique_ptr<Engine> createEngine(const char* dataPath, const char* languages, std::string& error) {
    runOnThisThreadOnly();
    auto engine = std::make_unique<TesseractEngine>();
    if (!engine->init(dataPath, languages)) {
        error = std::string("tesseract could not load ") + languages + " from " + dataPath;
        return nullptr;
    }
    return engine;
}

void freeSharedData() { tesseract::TessBaseAPI::ClearPersistentCache(); }

const Module kModule{interfaceVersion, &createEngine, &freeSharedData};

} // namespace

} // namespace tavrilune::tesseract_module

extern "C" __attribute__((visibility("default"))) const tavrilune::tesseract_module::Module*
tavrilune_tesseract_module() {
    return &tavrilune::tesseract_module::kModule;
}
