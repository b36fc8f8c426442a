#pragma once

#include <coroutine>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/platform/TranslationBackend.h"

namespace tavrilune {

// A translator whose answers the test scripts. Its sessions answer at once unless
// `holdTranslations` is set; then translate and translateBatch wait until the test
// releases them, and a session whose stop was requested meanwhile throws
// `CancellationError` when released. The fake must outlive its sessions.
class FakeTranslationBackend final : public TranslationBackend {
public:
    bool isAvailable() const override { return available; }
    std::unique_ptr<TranslationSession> session(ScreenshotTranslationPair pair) override;

    bool available = true;
    // Thrown by prepare, translate (and translateBatch) when set.
    std::exception_ptr prepareError;
    std::exception_ptr translateError;
    // A text's translation; a text without an entry becomes "译文：" and the text.
    std::map<std::string, std::string> translations;
    // What every batch answers instead of one response per item, each with its identifier.
    std::optional<std::vector<TranslationSession::BatchResponse>> batchResponses;
    bool holdTranslations = false;

    // Resumes the oldest held translation; false when none is held.
    bool release();
    std::size_t heldCount() const { return held_.size(); }

    // What the sessions were asked, oldest first.
    std::vector<ScreenshotTranslationPair> sessionPairs;
    int prepareCount = 0;
    std::vector<std::string> translatedTexts;
    std::vector<std::vector<TranslationSession::BatchItem>> batches;

    std::string translationOf(const std::string& text) const;

    // Suspends a session operation until release().
    class Hold {
    public:
        explicit Hold(FakeTranslationBackend& backend) : backend_(backend) {}
        bool await_ready() const noexcept { return !backend_.holdTranslations; }
        void await_suspend(std::coroutine_handle<> waiting) { backend_.held_.push_back(waiting); }
        void await_resume() const noexcept {}

    private:
        FakeTranslationBackend& backend_;
    };

private:
    std::deque<std::coroutine_handle<>> held_;
};

} // namespace tavrilune
