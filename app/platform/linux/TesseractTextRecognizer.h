#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/platform/Scheduler.h"
#include "app/platform/TextRecognizer.h"
#include "app/platform/linux/tesseract/TesseractEngine.h"
#include "core/diagnostics/DiagnosticLog.h"
#include "core/support/MainExecutor.h"

namespace tavrilune {

// Text recognition with tesseract, in English and Simplified Chinese. Each engine is a
// process of the engine program, started when first needed. A page's text lines, found by one engine's
// layout, are read in runs of neighbouring lines by up to four engines at once and put
// back together in layout order, so the outcome does not depend on how many engines
// took part. Engines stay loaded between recognitions and are let go after a minute
// without one (or after a minute from being loaded ahead of need), or when asked.
class TesseractTextRecognizer final : public TextRecognizer {
public:
    using LogSink = std::function<void(DiagnosticLogLevel, std::string_view message)>;
    // Runs a job on some worker thread; jobs may run at the same time.
    using Runner = std::function<void(std::function<void()>)>;

    struct Dependencies {
        // The engine program (see app/platform/linux/tesseract).
        std::filesystem::path enginePath;
        std::filesystem::path dataPath = defaultDataPath;
        std::shared_ptr<MainExecutor> mainExecutor;
        // Lets idle engines go.
        std::shared_ptr<Scheduler> scheduler;
        Runner runDetached;
        LogSink log;
        std::size_t maxEngines = 4;
    };

    // Debian's language data; the engine is never left to guess it from the environment.
    static constexpr const char* defaultDataPath = "/usr/share/tesseract-ocr/5/tessdata";
    static constexpr double idleReleaseSeconds = 60;

    // The engine's language string for `locales` ("en-US", "zh-Hans" → "chi_sim+eng"):
    // the supported ones, Chinese first, the others in their order; with none of them
    // "eng", else the first supported; nothing when `supported` is empty.
    static std::optional<std::string> engineLanguages(const std::vector<std::string>& locales,
                                                      const std::vector<std::string>& supported);

    // What of a line the engine read is text: nothing when the words' average confidence
    // says the line is an icon or a texture, or when it holds no letter, digit or CJK
    // character (a rule or a speck read as "|", "—" or "]"); otherwise the line without
    // the words of marks alone that the engine is unsure of (an icon read as "@").
    static std::optional<TextLine> keptText(const tesseract_engine::ReadLine& read);

    explicit TesseractTextRecognizer(Dependencies dependencies);
    ~TesseractTextRecognizer() override;
    TesseractTextRecognizer(const TesseractTextRecognizer&) = delete;
    TesseractTextRecognizer& operator=(const TesseractTextRecognizer&) = delete;

    std::vector<std::string> supportedLanguages() override;
    void recognize(QImage image, std::vector<std::string> locales, std::stop_token stop,
                   Completion completion) override;
    // Starts the engine a recognition starts on; a recognition that starts
    // meanwhile waits for that engine rather than loading another, and loads those it
    // reads with beside it as it needs them.
    void prepare(std::vector<std::string> locales, std::stop_token stop, Prepared prepared) override;
    void releaseIdle() override;

    // Engines loaded and waiting for work.
    std::size_t idleEngineCount() const;

    struct Shared;

private:
    void finished();
    void releaseIdleEngines();
    // Tears the engines down on a worker thread and gives their memory back.
    void letGoOf(std::vector<std::unique_ptr<tesseract_engine::Engine>> engines);

    std::shared_ptr<Shared> shared_;
    std::shared_ptr<MainExecutor> executor_;
    std::shared_ptr<Scheduler> scheduler_;
    Runner runDetached_;
    LogSink log_;
    std::size_t running_ = 0;
    std::unique_ptr<ScheduledTask> releaseTask_;
    // Expires with the recognizer, so that an answer arriving later counts nothing.
    std::shared_ptr<char> lifetime_ = std::make_shared<char>();
};

} // namespace tavrilune
