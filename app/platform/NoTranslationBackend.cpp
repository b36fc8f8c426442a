#include "app/platform/NoTranslationBackend.h"

#include <stdexcept>

namespace tavrilune {

namespace {

class NoTranslationSession final : public TranslationSession {
public:
    // Coroutines, so that the failure comes where the caller awaits, as a real one would.
    QCoro::Task<> prepare(std::stop_token) override {
        throw unavailable();
        co_return;
    }
    QCoro::Task<std::string> translate(std::string, std::stop_token) override {
        throw unavailable();
        co_return std::string();
    }
    QCoro::Task<std::vector<BatchResponse>> translateBatch(std::vector<BatchItem>, std::stop_token) override {
        throw unavailable();
        co_return std::vector<BatchResponse>();
    }

private:
    static std::runtime_error unavailable() { return std::runtime_error("当前构建未提供离线翻译。"); }
};

} // namespace

bool NoTranslationBackend::isAvailable() const { return false; }

std::unique_ptr<TranslationSession> NoTranslationBackend::session(ScreenshotTranslationPair) {
    return std::make_unique<NoTranslationSession>();
}

} // namespace tavrilune
