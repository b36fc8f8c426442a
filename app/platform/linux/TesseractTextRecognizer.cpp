#include "app/platform/linux/TesseractTextRecognizer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <stdexcept>
#include <stop_token>
#include <utility>

#include <unicode/uchar.h>

#include <QColor>
#include <QPainter>
#include <fmt/format.h>

#include "app/platform/linux/tesseract/TesseractEngine.h"
#include "core/capture/TextGlyphPlacement.h"
#include "core/support/CancellationError.h"
#include "core/support/ParallelPieces.h"
#include "core/support/Text.h"

namespace tavrilune {

namespace fs = std::filesystem;
using tesseract_engine::Engine;
using tesseract_engine::LayoutLine;
using tesseract_engine::PageImage;
using tesseract_engine::ReadLine;

namespace {

struct LanguageData {
    const char* locale;
    const char* engineName;
};
constexpr LanguageData kLanguages[] = {{"en-US", "eng"}, {"zh-Hans", "chi_sim"}};

const char* engineNameOf(const std::string& locale) {
    for (const LanguageData& language : kLanguages) {
        if (locale == language.locale) {
            return language.engineName;
        }
    }
    return nullptr;
}

// The engine cannot read pictures much smaller than a line of text.
constexpr int kMinimumSide = 32;
// Background laid around every picture. A selection cut close to its text leaves lines
// that touch the picture's edges, and the engine, asked for a part of the page that
// reaches an edge, misreads it: it returned the last line's text for the line above.
constexpr int kPageMargin = 12;
// Room the engine gets around a run of lines, as long as it stays off the neighbouring lines.
constexpr int kAreaPadding = 3;
// Lines per run: a few, so that four engines share the page evenly, yet enough for the
// engine to judge the lines' size from their neighbours.
constexpr std::size_t kRunsPerPage = 12;
constexpr std::size_t kMaximumRunLength = 8;
// Engines loaded ahead of need: the one a recognition starts on. Its helpers load as it
// needs them; more loading at once would hold up the capture that is opening and the
// first engine itself, and take their memory from a capture that may never read text.
constexpr std::size_t kEnginesAhead = 1;

// How sure the engine must be of what it read, from 0 to 100. Measured on the pictures
// under tests/fixtures/ocr: the average over a real line's words is 69 or more, over a
// line read out of an icon or a texture 58 or less; a word of marks alone (no letter,
// digit or CJK character) reads at 83 or more when it is real punctuation and mostly
// below 80 when it is an icon read as "@", "©" or "%". Single words prove nothing: real
// ones read as low as 3 when the second language took them over.
constexpr float kLeastLineConfidence = 64;
constexpr float kLeastMarksConfidence = 80;

// Whether the text holds a letter, a digit or a CJK character, not only marks.
bool hasWriting(const std::string& text) {
    for (const char32_t codePoint : Text::toUtf32(text)) {
        if (u_isalnum(static_cast<UChar32>(codePoint)) || TextGlyphPlacement::isWide(codePoint)) {
            return true;
        }
    }
    return false;
}

// The colour most of the picture's border has: the background a padding must continue.
QRgb borderColour(const QImage& image) {
    std::map<QRgb, int> counts;
    const int right = image.width() - 1;
    const int bottom = image.height() - 1;
    for (int x = 0; x <= right; ++x) {
        ++counts[image.pixel(x, 0)];
        ++counts[image.pixel(x, bottom)];
    }
    for (int y = 0; y <= bottom; ++y) {
        ++counts[image.pixel(0, y)];
        ++counts[image.pixel(right, y)];
    }
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

// The picture as the engine reads it: straight RGBA on its background colour, with
// kPageMargin all round and each side at least kMinimumSide (a small picture centred).
struct Page {
    QImage image;
    int offsetX = 0;
    int offsetY = 0;

    PageImage view() const {
        return {image.constBits(), image.width(), image.height(), static_cast<int>(image.bytesPerLine())};
    }
};

Page preparedPage(const QImage& source) {
    const QImage rgba = source.convertToFormat(QImage::Format_RGBA8888);
    Page page;
    page.image = QImage(std::max(rgba.width() + 2 * kPageMargin, kMinimumSide),
                        std::max(rgba.height() + 2 * kPageMargin, kMinimumSide), QImage::Format_RGBA8888);
    page.image.fill(QColor::fromRgba(borderColour(rgba)));
    page.offsetX = (page.image.width() - rgba.width()) / 2;
    page.offsetY = (page.image.height() - rgba.height()) / 2;
    QPainter painter(&page.image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(page.offsetX, page.offsetY, rgba);
    return page;
}

// Neighbouring lines of one block and the part of the page the engine reads them in.
struct LineRun {
    TextPixelBox area;
};

std::vector<LineRun> lineRuns(const std::vector<LayoutLine>& lines, int pageWidth, int pageHeight) {
    const std::size_t length =
        std::clamp<std::size_t>((lines.size() + kRunsPerPage - 1) / kRunsPerPage, 1, kMaximumRunLength);
    std::vector<LineRun> runs;
    for (std::size_t first = 0; first < lines.size();) {
        std::size_t end = first;
        int left = pageWidth;
        int top = pageHeight;
        int right = 0;
        int bottom = 0;
        while (end < lines.size() && end - first < length && lines[end].block == lines[first].block) {
            const TextPixelBox& box = lines[end].box;
            left = std::min(left, box.x);
            top = std::min(top, box.y);
            right = std::max(right, box.x + box.width);
            bottom = std::max(bottom, box.y + box.height);
            ++end;
        }
        top -= kAreaPadding;
        bottom += kAreaPadding;
        if (first > 0 && lines[first - 1].block == lines[first].block) {
            const TextPixelBox& above = lines[first - 1].box;
            top = std::max(top, std::min(above.y + above.height, top + kAreaPadding));
        }
        if (end < lines.size() && lines[end].block == lines[first].block) {
            bottom = std::min(bottom, std::max(lines[end].box.y, bottom - kAreaPadding));
        }
        left = std::max(left - kAreaPadding, 0);
        right = std::min(right + kAreaPadding, pageWidth);
        top = std::max(top, 0);
        bottom = std::min(bottom, pageHeight);
        if (right > left && bottom > top) {
            runs.push_back({{left, top, right - left, bottom - top}});
        }
        first = end;
    }
    return runs;
}

TextPixelBox onImage(TextPixelBox box, const Page& page, int width, int height) {
    const int left = std::clamp(box.x - page.offsetX, 0, width);
    const int top = std::clamp(box.y - page.offsetY, 0, height);
    const int right = std::clamp(box.x + box.width - page.offsetX, 0, width);
    const int bottom = std::clamp(box.y + box.height - page.offsetY, 0, height);
    return {left, top, right - left, bottom - top};
}

// The text pixels of each column around a line: the page's grey levels split in two by
// Otsu's threshold, the rarer side taken for the text (light text on a dark theme as
// well as dark on light), and rows that are mostly ink (an underline, a rule) left out.
TextGlyphPlacement::LineInk lineInk(const QImage& page, const TextPixelBox& box) {
    const int margin = box.height / 4;
    const int left = std::clamp(box.x - margin, 0, page.width());
    const int right = std::clamp(box.x + box.width + margin, left, page.width());
    const int top = std::clamp(box.y, 0, page.height());
    const int bottom = std::clamp(box.y + box.height, top, page.height());
    TextGlyphPlacement::LineInk ink{left, std::vector<int>(static_cast<std::size_t>(right - left), 0)};
    const int width = right - left;
    const int height = bottom - top;
    if (width <= 0 || height <= 0) {
        return ink;
    }
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::array<int, 256> histogram{};
    for (int y = 0; y < height; ++y) {
        const uchar* row = page.constScanLine(top + y) + static_cast<std::ptrdiff_t>(left) * 4;
        for (int x = 0; x < width; ++x) {
            const uchar* pixel = row + static_cast<std::ptrdiff_t>(x) * 4;
            const auto level = static_cast<std::uint8_t>((pixel[0] * 299 + pixel[1] * 587 + pixel[2] * 114) / 1000);
            grey[static_cast<std::size_t>(y * width + x)] = level;
            ++histogram[level];
        }
    }
    const double total = static_cast<double>(width) * height;
    double sum = 0;
    for (int level = 0; level < 256; ++level) {
        sum += static_cast<double>(level) * histogram[static_cast<std::size_t>(level)];
    }
    double darkCount = 0;
    double darkSum = 0;
    double bestSpread = 0;
    int threshold = -1;
    for (int level = 0; level < 255; ++level) {
        darkCount += histogram[static_cast<std::size_t>(level)];
        darkSum += static_cast<double>(level) * histogram[static_cast<std::size_t>(level)];
        const double lightCount = total - darkCount;
        if (darkCount == 0 || lightCount == 0) {
            continue;
        }
        const double difference = darkSum / darkCount - (sum - darkSum) / lightCount;
        const double spread = darkCount * lightCount * difference * difference;
        if (spread > bestSpread) {
            bestSpread = spread;
            threshold = level;
        }
    }
    if (threshold < 0) {
        return ink;
    }
    double dark = 0;
    for (int level = 0; level <= threshold; ++level) {
        dark += histogram[static_cast<std::size_t>(level)];
    }
    const bool darkText = dark <= total / 2;
    for (int y = 0; y < height; ++y) {
        int count = 0;
        for (int x = 0; x < width; ++x) {
            count += (grey[static_cast<std::size_t>(y * width + x)] <= threshold) == darkText ? 1 : 0;
        }
        if (count * 10 > width * 7) {
            continue;
        }
        for (int x = 0; x < width; ++x) {
            if ((grey[static_cast<std::size_t>(y * width + x)] <= threshold) == darkText) {
                ++ink.columns[static_cast<std::size_t>(x)];
            }
        }
    }
    return ink;
}

// Moves the boxes from the page back onto the caller's picture.
void placeOnImage(std::vector<TextLine>& lines, const Page& page, int width, int height) {
    for (TextLine& line : lines) {
        line.box = onImage(line.box, page, width, height);
        for (TextWord& word : line.words) {
            word.box = onImage(word.box, page, width, height);
            for (TextSymbol& symbol : word.symbols) {
                symbol.box = onImage(symbol.box, page, width, height);
            }
        }
    }
}

} // namespace

// What the recognizer shares with its jobs on the worker threads.
struct TesseractTextRecognizer::Shared {
    fs::path enginePath;
    fs::path dataPath;
    std::size_t maxEngines = 4;
    Runner runDetached;

    // The engines of one language string.
    struct Pool {
        // Loaded and waiting for work.
        std::vector<std::unique_ptr<Engine>> idle;
        // Being loaded ahead of need, each with the stop of the preparation that booked it,
        // and how many callers wait for one of those.
        std::vector<std::stop_token> arriving;
        std::size_t awaited = 0;
        // Counts the loads ahead of need that ended, loaded or not.
        std::uint64_t settled = 0;
    };

    // Held only for short steps, never across a load: the main thread takes it too.
    std::mutex mutex;
    std::condition_variable arrivedOrFailed;
    std::map<std::string, Pool> pools;
    // Set by a release: an engine loaded ahead that arrives later, with no recognition
    // waiting for it, goes at once. The next preparation wants it again.
    bool dropArrivals = false;

    std::unique_ptr<Engine> createEngine(const std::string& languages, const std::stop_token& stop = {}) const {
        return tesseract_engine::startEngine(enginePath, dataPath, languages, stop);
    }

    // How many engines read one page side by side: one a processor this process may use.
    std::size_t enginesAtOnce() const {
        return std::min(maxEngines, static_cast<std::size_t>(ParallelPieces::allowedProcessors()));
    }

    // An idle engine, else one being loaded ahead of need (sooner than a new one), else a
    // new one.
    // An idle engine that has ended since (its process was killed) is let go on the way.
    std::unique_ptr<Engine> acquire(const std::string& languages) {
        std::vector<std::unique_ptr<Engine>> ended;
        {
            std::unique_lock lock(mutex);
            Pool& pool = pools[languages];
            for (;;) {
                while (!pool.idle.empty()) {
                    std::unique_ptr<Engine> engine = std::move(pool.idle.back());
                    pool.idle.pop_back();
                    if (engine->running()) {
                        return engine;
                    }
                    ended.push_back(std::move(engine));
                }
                if (pool.arriving.size() <= pool.awaited) {
                    break;
                }
                // Those loads were queued on the pool before this job, so they are
                // running already: the wait ends.
                ++pool.awaited;
                const std::uint64_t seen = pool.settled;
                arrivedOrFailed.wait(lock, [&] { return pool.settled != seen; });
                --pool.awaited;
            }
        }
        return createEngine(languages);
    }

    void giveBack(const std::string& languages, std::unique_ptr<Engine> engine) {
        try {
            engine->clear();
        } catch (const std::exception&) {
            return; // an engine that failed is not kept
        }
        const std::lock_guard lock(mutex);
        auto& waiting = pools[languages].idle;
        if (waiting.size() < maxEngines) {
            waiting.push_back(std::move(engine));
        }
    }

    // Engines of `pool` loaded or on their way. A load whose preparation was stopped will
    // bring none, though it has not ended yet.
    static std::size_t comingOrThere(const Pool& pool) {
        return pool.idle.size() +
               static_cast<std::size_t>(std::ranges::count_if(
                   pool.arriving, [](const std::stop_token& stop) { return !stop.stop_requested(); }));
    }

    // Books the engine `languages` lacks for a recognition to start on; the caller then
    // loads what was booked with `loadAhead`, under the same `stop`.
    std::size_t bookLoadsAhead(const std::string& languages, const std::stop_token& stop) {
        const std::lock_guard lock(mutex);
        dropArrivals = false;
        Pool& pool = pools[languages];
        const std::size_t present = comingOrThere(pool);
        const std::size_t booked = present < kEnginesAhead ? kEnginesAhead - present : 0;
        pool.arriving.insert(pool.arriving.end(), booked, stop);
        return booked;
    }

    // One booked engine, loaded unless `stop` says not to: nothing once it is loaded,
    // else why not (empty after a stop).
    std::optional<std::string> loadAhead(const std::string& languages, const std::stop_token& stop) {
        std::unique_ptr<Engine> engine;
        std::optional<std::string> failure = std::string();
        if (!stop.stop_requested()) {
            try {
                engine = createEngine(languages, stop);
                failure.reset();
            } catch (const std::exception& error) {
                failure = stop.stop_requested() ? std::string() : std::string(error.what());
            }
        }
        {
            const std::lock_guard lock(mutex);
            Pool& pool = pools[languages];
            pool.arriving.erase(std::ranges::find(pool.arriving, stop));
            ++pool.settled;
            if (engine && (pool.awaited > 0 || !dropArrivals) && pool.idle.size() < maxEngines) {
                pool.idle.push_back(std::move(engine));
            }
        }
        arrivedOrFailed.notify_all();
        return failure;
    }

    // Takes every idle engine out of the pools; with `dropLaterArrivals`, those loaded
    // ahead that arrive later go as well.
    std::vector<std::unique_ptr<Engine>> takeIdle(bool dropLaterArrivals) {
        std::vector<std::unique_ptr<Engine>> taken;
        const std::lock_guard lock(mutex);
        dropArrivals = dropArrivals || dropLaterArrivals;
        for (auto& [languages, pool] : pools) {
            for (auto& engine : pool.idle) {
                taken.push_back(std::move(engine));
            }
            pool.idle.clear();
        }
        return taken;
    }

    // Copies `engine`, in hand, until `wanted` engines of `languages`, it included, are
    // there or on their way: a copy starts in a few milliseconds where a load takes half a
    // second, and shares the loaded languages' memory. Loads make up for a copy that fails.
    void copyUpTo(Engine& engine, const std::string& languages, std::size_t wanted) {
        for (;;) {
            {
                const std::lock_guard lock(mutex);
                const Pool& pool = pools[languages];
                if (1 + comingOrThere(pool) >= wanted) {
                    return;
                }
            }
            std::unique_ptr<Engine> copied;
            try {
                copied = engine.copy();
            } catch (const std::exception&) {
                return;
            }
            const std::lock_guard lock(mutex);
            pools[languages].idle.push_back(std::move(copied));
        }
    }

    std::size_t idleIn(const std::string& languages) {
        const std::lock_guard lock(mutex);
        return pools[languages].idle.size();
    }

    std::size_t idleCount() {
        const std::lock_guard lock(mutex);
        std::size_t count = 0;
        for (const auto& [languages, pool] : pools) {
            count += pool.idle.size();
        }
        return count;
    }

    // One engine for the length of a scope; one that failed is not given back.
    class Lease {
    public:
        Lease(Shared& shared, const std::string& languages)
            : shared_(shared), languages_(languages), engine_(shared.acquire(languages)) {}
        ~Lease() {
            if (std::uncaught_exceptions() == 0) {
                shared_.giveBack(languages_, std::move(engine_));
            }
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Engine& operator*() const { return *engine_; }
        Engine* operator->() const { return engine_.get(); }

    private:
        Shared& shared_;
        const std::string& languages_;
        std::unique_ptr<Engine> engine_;
    };

    TextAnalysis recognize(const QImage& image, const std::string& languages, const std::stop_token& stop);
};

TextAnalysis TesseractTextRecognizer::Shared::recognize(const QImage& image, const std::string& languages,
                                                        const std::stop_token& stop) {
    if (stop.stop_requested()) {
        throw CancellationError();
    }
    const Page page = preparedPage(image);

    std::vector<LineRun> runs;
    std::size_t workers = 0;
    {
        Lease engine(*this, languages);
        engine->setPage(page.view());
        const std::vector<LayoutLine> layout = engine->layoutLines();
        runs = lineRuns(layout, page.image.width(), page.image.height());
        workers = std::min(enginesAtOnce(), runs.size());
        if (layout.size() <= kMaximumRunLength) {
            // So few lines are read in less time than another engine takes to start, and it
            // would hold its memory for nothing: only engines already loaded help.
            workers = std::min(workers, 1 + idleIn(languages));
        } else if (!stop.stop_requested()) {
            copyUpTo(*engine, languages, workers);
        }
    }
    if (stop.stop_requested()) {
        throw CancellationError();
    }

    std::vector<std::vector<ReadLine>> read(runs.size());
    std::atomic<std::size_t> nextRun{0};
    std::atomic<bool> stopped{false};
    const auto worker = [&](std::size_t) {
        if (nextRun.load() >= runs.size()) {
            return;
        }
        Lease engine(*this, languages);
        engine->setPage(page.view());
        for (std::size_t index = nextRun++; index < runs.size() && !stopped; index = nextRun++) {
            std::optional<std::vector<ReadLine>> lines = engine->recognize(runs[index].area, stop);
            if (!lines) {
                stopped = true;
                return;
            }
            read[index] = std::move(*lines);
        }
    };
    ParallelPieces(runDetached, workers > 0 ? workers - 1 : 0).run(workers, worker);
    if (stopped || stop.stop_requested()) {
        throw CancellationError();
    }

    std::vector<TextLine> lines;
    for (std::vector<ReadLine>& runLines : read) {
        for (ReadLine& line : runLines) {
            std::optional<TextLine> kept = keptText(line);
            if (kept) {
                lines.push_back(TextGlyphPlacement::placed(lineInk(page.image, kept->box), *kept));
            }
        }
    }
    placeOnImage(lines, page, image.width(), image.height());
    return TextAnalysis(image.width(), image.height(), std::move(lines));
}

std::optional<TextLine> TesseractTextRecognizer::keptText(const tesseract_engine::ReadLine& read) {
    const std::vector<TextWord>& words = read.line.words;
    if (words.empty() || read.wordConfidences.size() != words.size()) {
        return std::nullopt;
    }
    float total = 0;
    for (const float confidence : read.wordConfidences) {
        total += confidence;
    }
    if (total / static_cast<float>(words.size()) < kLeastLineConfidence) {
        return std::nullopt;
    }
    TextLine line{read.line.box, {}};
    for (std::size_t index = 0; index < words.size(); ++index) {
        std::string text;
        for (const TextSymbol& symbol : words[index].symbols) {
            text += symbol.text;
        }
        if (!hasWriting(text) && read.wordConfidences[index] < kLeastMarksConfidence) {
            continue;
        }
        line.words.push_back(words[index]);
        if (line.words.size() == 1) {
            line.words.front().spacesBefore = 0;
        }
    }
    const bool written = std::any_of(line.words.begin(), line.words.end(), [](const TextWord& word) {
        return std::any_of(word.symbols.begin(), word.symbols.end(),
                           [](const TextSymbol& symbol) { return hasWriting(symbol.text); });
    });
    if (!written) {
        return std::nullopt;
    }
    return line;
}

std::optional<std::string> TesseractTextRecognizer::engineLanguages(const std::vector<std::string>& locales,
                                                                    const std::vector<std::string>& supported) {
    if (supported.empty()) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (const std::string& locale : locales) {
        const char* name = engineNameOf(locale);
        if (!name || std::find(supported.begin(), supported.end(), locale) == supported.end()) {
            continue;
        }
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            names.emplace_back(name);
        }
    }
    if (names.empty()) {
        const bool hasEnglish = std::find(supported.begin(), supported.end(), "en-US") != supported.end();
        const char* fallback = engineNameOf(hasEnglish ? std::string("en-US") : supported.front());
        return fallback ? std::optional<std::string>(fallback) : std::nullopt;
    }
    // The Chinese model reads Latin letters and digits as well, while the English one,
    // asked first, reads a Chinese line as Latin letters: it goes first.
    std::stable_partition(names.begin(), names.end(), [](const std::string& name) { return name == "chi_sim"; });
    std::string joined = names.front();
    for (std::size_t index = 1; index < names.size(); ++index) {
        joined += "+" + names[index];
    }
    return joined;
}

TesseractTextRecognizer::TesseractTextRecognizer(Dependencies dependencies)
    : shared_(std::make_shared<Shared>()),
      executor_(std::move(dependencies.mainExecutor)),
      scheduler_(std::move(dependencies.scheduler)),
      runDetached_(dependencies.runDetached),
      log_(std::move(dependencies.log)) {
    shared_->enginePath = std::move(dependencies.enginePath);
    shared_->dataPath = std::move(dependencies.dataPath);
    shared_->maxEngines = std::max<std::size_t>(dependencies.maxEngines, 1);
    shared_->runDetached = std::move(dependencies.runDetached);
}

TesseractTextRecognizer::~TesseractTextRecognizer() = default;

std::vector<std::string> TesseractTextRecognizer::supportedLanguages() {
    std::vector<std::string> supported;
    for (const LanguageData& language : kLanguages) {
        std::error_code error;
        if (fs::is_regular_file(shared_->dataPath / (std::string(language.engineName) + ".traineddata"), error)) {
            supported.emplace_back(language.locale);
        }
    }
    return supported;
}

void TesseractTextRecognizer::recognize(QImage image, std::vector<std::string> locales, std::stop_token stop,
                                        Completion completion) {
    const std::optional<std::string> languages = engineLanguages(locales, supportedLanguages());
    if (!languages) {
        log_(DiagnosticLogLevel::error,
             fmt::format("ocr unsupported: no language data in {}", shared_->dataPath.string()));
        executor_->post([completion = std::move(completion)] {
            completion(PersistenceResult<ScreenshotOCRResult>::failure(
                std::make_exception_ptr(ScreenshotOCRError::unsupported())));
        });
        return;
    }
    log_(DiagnosticLogLevel::info,
         fmt::format("ocr start languages={} size={}x{}", *languages, image.width(), image.height()));
    ++running_;
    releaseTask_.reset();
    runDetached_([shared = shared_, executor = executor_, alive = std::weak_ptr<char>(lifetime_), this,
                  image = std::move(image), languages = *languages, stop = std::move(stop),
                  completion = std::move(completion)]() mutable {
        std::function<ScreenshotOCRResult()> job = [&] {
            auto analysis = std::make_shared<const TextAnalysis>(shared->recognize(image, languages, stop));
            std::string transcript = analysis->transcript();
            return ScreenshotOCRResult{std::move(analysis), std::move(transcript)};
        };
        PersistenceResult<ScreenshotOCRResult> outcome = PersistenceResult<ScreenshotOCRResult>::capture(job);
        shared.reset();
        executor->post([alive, this, outcome = std::move(outcome), completion = std::move(completion)]() mutable {
            if (!alive.expired()) {
                if (outcome.succeeded()) {
                    log_(DiagnosticLogLevel::info,
                         fmt::format("ocr finished lines={}", outcome.value().analysis->lines().size()));
                }
                finished();
            }
            completion(std::move(outcome));
        });
    });
}

void TesseractTextRecognizer::prepare(std::vector<std::string> locales, std::stop_token stop, Prepared prepared) {
    const std::optional<std::string> languages = engineLanguages(locales, supportedLanguages());
    const std::size_t booked = languages ? shared_->bookLoadsAhead(*languages, stop) : 0;
    if (booked == 0) {
        executor_->post([prepared = std::move(prepared), ready = languages.has_value()] {
            if (prepared) {
                prepared(ready);
            }
        });
        return;
    }
    log_(DiagnosticLogLevel::info, fmt::format("ocr prepare languages={} engines={}", *languages, booked));
    // Loading counts as work: the idle release waits until it has ended.
    ++running_;
    releaseTask_.reset();
    struct Progress {
        std::mutex mutex;
        std::size_t left = 0;
        bool ready = true;
        std::string failure;
        Prepared prepared;
    };
    auto progress = std::make_shared<Progress>();
    progress->left = booked;
    progress->prepared = std::move(prepared);
    for (std::size_t index = 0; index < booked; ++index) {
        runDetached_([shared = shared_, executor = executor_, alive = std::weak_ptr<char>(lifetime_), this,
                      languages = *languages, stop, progress] {
            const std::optional<std::string> failure = shared->loadAhead(languages, stop);
            {
                const std::lock_guard lock(progress->mutex);
                progress->ready = progress->ready && !failure;
                if (failure && !failure->empty() && progress->failure.empty()) {
                    progress->failure = *failure;
                }
                if (--progress->left > 0) {
                    return;
                }
            }
            executor->post([alive, this, progress] {
                if (!alive.expired()) {
                    if (!progress->failure.empty()) {
                        log_(DiagnosticLogLevel::warn, "ocr prepare failed=" + progress->failure);
                    }
                    finished();
                }
                if (progress->prepared) {
                    progress->prepared(progress->ready);
                }
            });
        });
    }
}

void TesseractTextRecognizer::finished() {
    running_ = running_ > 0 ? running_ - 1 : 0;
    if (running_ > 0 || !scheduler_) {
        return;
    }
    releaseTask_ = scheduler_->schedule(idleReleaseSeconds, [this] { releaseIdleEngines(); });
}

void TesseractTextRecognizer::releaseIdle() { letGoOf(shared_->takeIdle(true)); }

void TesseractTextRecognizer::releaseIdleEngines() {
    if (running_ > 0) {
        return;
    }
    letGoOf(shared_->takeIdle(false));
}

void TesseractTextRecognizer::letGoOf(std::vector<std::unique_ptr<Engine>> engines) {
    if (engines.empty()) {
        return;
    }
    auto released = std::make_shared<std::vector<std::unique_ptr<Engine>>>(std::move(engines));
    log_(DiagnosticLogLevel::info, fmt::format("ocr released {} idle engines", released->size()));
    // Ending an engine's process waits for it to go; the main thread does not wait.
    runDetached_([released] { released->clear(); });
}

std::size_t TesseractTextRecognizer::idleEngineCount() const { return shared_->idleCount(); }

} // namespace tavrilune
