#include "app/platform/fake/FakeTranslationBackend.h"

#include <utility>

#include "core/support/CancellationError.h"

namespace tavrilune {

namespace {

class FakeTranslationSession final : public TranslationSession {
public:
    explicit FakeTranslationSession(FakeTranslationBackend& backend) : backend_(backend) {}

    QCoro::Task<> prepare(std::stop_token stop) override {
        ++backend_.prepareCount;
        if (stop.stop_requested()) {
            throw CancellationError();
        }
        if (backend_.prepareError) {
            std::rethrow_exception(backend_.prepareError);
        }
        co_return;
    }

    QCoro::Task<std::string> translate(std::string text, std::stop_token stop) override {
        backend_.translatedTexts.push_back(text);
        co_await FakeTranslationBackend::Hold(backend_);
        throwIfFailing(stop);
        co_return backend_.translationOf(text);
    }

    QCoro::Task<std::vector<BatchResponse>> translateBatch(std::vector<BatchItem> items,
                                                           std::stop_token stop) override {
        backend_.batches.push_back(items);
        co_await FakeTranslationBackend::Hold(backend_);
        throwIfFailing(stop);
        if (backend_.batchResponses) {
            co_return *backend_.batchResponses;
        }
        std::vector<BatchResponse> responses;
        for (const BatchItem& item : items) {
            responses.push_back({backend_.translationOf(item.sourceText), item.clientIdentifier});
        }
        co_return responses;
    }

private:
    void throwIfFailing(const std::stop_token& stop) const {
        if (stop.stop_requested()) {
            throw CancellationError();
        }
        if (backend_.translateError) {
            std::rethrow_exception(backend_.translateError);
        }
    }

    FakeTranslationBackend& backend_;
};

} // namespace

std::unique_ptr<TranslationSession> FakeTranslationBackend::session(ScreenshotTranslationPair pair) {
    sessionPairs.push_back(std::move(pair));
    return std::make_unique<FakeTranslationSession>(*this);
}

bool FakeTranslationBackend::release() {
    if (held_.empty()) {
        return false;
    }
    const std::coroutine_handle<> waiting = held_.front();
    held_.pop_front();
    waiting.resume();
    return true;
}

std::string FakeTranslationBackend::translationOf(const std::string& text) const {
    const auto found = translations.find(text);
    return found != translations.end() ? found->second : "译文：" + text;
}

} // namespace tavrilune
