#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "app/platform/TextRecognizer.h"
#include "core/support/MainExecutor.h"

namespace tavrilune {

// A recognizer whose answers the test gives. A call answers at once (through the
// executor) with the next scripted outcome; without one it waits until the test
// completes or fails it. A stop request on a waiting call answers it with
// `CancellationError` through the executor.
class FakeTextRecognizer final : public TextRecognizer {
public:
    explicit FakeTextRecognizer(std::shared_ptr<MainExecutor> executor);
    ~FakeTextRecognizer() override;

    std::vector<std::string> supportedLanguages() override { return languages; }
    void recognize(QImage image, std::vector<std::string> locales, std::stop_token stop,
                   Completion completion) override;
    // Records the call and answers ready through the executor.
    void prepare(std::vector<std::string> locales, std::stop_token stop, Prepared prepared) override;
    // Counts the call.
    void releaseIdle() override { ++releases_; }

    // What supportedLanguages() answers.
    std::vector<std::string> languages{"en-US", "zh-Hans"};

    // The outcome of the next call that finds no earlier script.
    void answerNext(ScreenshotOCRResult result);
    void failNext(std::exception_ptr error);

    // Answers the oldest waiting call; false when none waits.
    bool complete(ScreenshotOCRResult result);
    bool fail(std::exception_ptr error);

    std::size_t callCount() const { return calls_.size(); }
    std::size_t waitingCount() const { return waiting_.size(); }
    // The locales and the image of each call, oldest first.
    const std::vector<std::vector<std::string>>& recordedLocales() const { return calls_; }
    const std::vector<QImage>& recordedImages() const { return images_; }

    struct Preparation {
        std::vector<std::string> locales;
        std::stop_token stop;
    };
    // Each prepare call, oldest first.
    const std::vector<Preparation>& preparations() const { return preparations_; }
    // How many times releaseIdle was called.
    int releases() const { return releases_; }

    // A result for `text`: one line per "\n" piece, words at the spaces, each code point
    // a symbol 10 px wide and 20 px high, words 10 px apart, lines 30 px apart.
    static ScreenshotOCRResult resultFor(const std::string& text);

private:
    struct Waiting;

    void answer(Completion completion, PersistenceResult<ScreenshotOCRResult> outcome);
    bool answerOldest(PersistenceResult<ScreenshotOCRResult> outcome);
    void cancelWaiting(std::uint64_t id);

    std::shared_ptr<MainExecutor> executor_;
    std::deque<PersistenceResult<ScreenshotOCRResult>> script_;
    std::deque<std::unique_ptr<Waiting>> waiting_;
    std::vector<std::vector<std::string>> calls_;
    std::vector<QImage> images_;
    std::vector<Preparation> preparations_;
    int releases_ = 0;
    std::uint64_t nextID_ = 0;
    // Lets a stop that lands after the fake is gone do nothing.
    std::shared_ptr<FakeTextRecognizer*> self_;
};

} // namespace tavrilune
