#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/capture/ocr/ScreenshotTranslationProvider.h"
#include "app/capture/ocr/TranslationTaskHost.h"
#include "app/platform/NoTranslationBackend.h"
#include "app/platform/fake/FakeTranslationBackend.h"
#include "core/support/CancellationError.h"
#include "core/support/fake/ManualExecutor.h"

namespace tavrilune {
namespace {

Uuid uuid(std::uint8_t last) {
    Uuid id;
    id.bytes[15] = last;
    return id;
}

const ScreenshotTranslationPair kPair{{"en"}, {"zh-Hans"}};

ScreenshotTranslationRequest request(std::vector<ScreenshotTranslationSegment> segments = {}) {
    return {uuid(1), "Hello\nworld", ScreenshotTranslationScope::fullTranscript, kPair, std::move(segments)};
}

struct Outcome {
    std::optional<ScreenshotTranslationResult> result;
    std::exception_ptr error;
};

QCoro::Task<> keep(QCoro::Task<ScreenshotTranslationResult> task, std::shared_ptr<Outcome> outcome) {
    try {
        outcome->result = co_await std::move(task);
    } catch (...) {
        outcome->error = std::current_exception();
    }
}

struct ProviderRun {
    explicit ProviderRun(FakeTranslationBackend& backend, ScreenshotTranslationRequest translated)
        : outcome(std::make_shared<Outcome>()) {
        std::shared_ptr<TranslationSession> session = backend.session(translated.pair);
        keep(ScreenshotTranslationProvider::translate(std::move(session),
                                                      [this](bool preparing) { preparingCalls.push_back(preparing); },
                                                      std::move(translated), {}),
             outcome);
    }

    std::shared_ptr<Outcome> outcome;
    std::vector<bool> preparingCalls;
};

TEST(ScreenshotTranslationProvider, TranslatesARequestWithoutSegmentsAsOneText) {
    FakeTranslationBackend backend;
    backend.translations["Hello\nworld"] = "你好\n世界";
    ProviderRun run(backend, request());

    ASSERT_TRUE(run.outcome->result.has_value());
    EXPECT_EQ(*run.outcome->result,
              (ScreenshotTranslationResult{
                  uuid(1), "Hello\nworld", "你好\n世界", ScreenshotTranslationScope::fullTranscript, kPair, {}}));
    EXPECT_EQ(run.preparingCalls, (std::vector<bool>{true, false}));
    EXPECT_EQ(backend.sessionPairs, std::vector<ScreenshotTranslationPair>{kPair});
    EXPECT_TRUE(backend.batches.empty());
}

TEST(ScreenshotTranslationProvider, KeepsTheSourceOfSegmentsTheBatchLeftUnansweredAndIgnoresAnonymousResponses) {
    FakeTranslationBackend backend;
    const std::vector<ScreenshotTranslationSegment> segments{{uuid(10), "one"}, {uuid(11), "two"}, {uuid(12), "three"}};
    backend.batchResponses = std::vector<TranslationSession::BatchResponse>{
        {"三", uuid(12).uuidString()}, {"无名", std::nullopt}, {"一", uuid(10).uuidString()}};
    ProviderRun run(backend, request(segments));

    ASSERT_TRUE(run.outcome->result.has_value());
    const ScreenshotTranslationResult& result = *run.outcome->result;
    EXPECT_EQ(result.translatedText, "一\ntwo\n三");
    EXPECT_EQ(result.sourceText, "Hello\nworld");
    EXPECT_EQ(result.segments, (std::vector<ScreenshotTranslatedSegment>{
                                   {uuid(10), "one", "一"}, {uuid(11), "two", "two"}, {uuid(12), "three", "三"}}));
    ASSERT_EQ(backend.batches.size(), 1u);
    EXPECT_EQ(backend.batches[0][1].sourceText, "two");
    EXPECT_EQ(backend.batches[0][1].clientIdentifier, uuid(11).uuidString());
    EXPECT_TRUE(backend.translatedTexts.empty());
}

TEST(ScreenshotTranslationProvider, AFailedPreparationClearsTheFlagAndTranslatesNothing) {
    FakeTranslationBackend backend;
    backend.prepareError = std::make_exception_ptr(std::runtime_error("语言包下载失败"));
    ProviderRun run(backend, request({{uuid(10), "one"}}));

    EXPECT_FALSE(run.outcome->result.has_value());
    ASSERT_TRUE(run.outcome->error);
    EXPECT_THROW(std::rethrow_exception(run.outcome->error), std::runtime_error);
    EXPECT_EQ(run.preparingCalls, (std::vector<bool>{true, false}));
    EXPECT_TRUE(backend.translatedTexts.empty());
    EXPECT_TRUE(backend.batches.empty());
}

struct HostRun {
    void onCompletion(PersistenceResult<ScreenshotTranslationResult> result) { outcomes.push_back(std::move(result)); }

    FakeTranslationBackend backend;
    ManualExecutor executor;
    std::vector<bool> preparingCalls;
    std::vector<PersistenceResult<ScreenshotTranslationResult>> outcomes;

    std::unique_ptr<TranslationTaskHost> host(ScreenshotTranslationRequest translated = request()) {
        return std::make_unique<TranslationTaskHost>(
            backend, executor, std::move(translated), [this](bool preparing) { preparingCalls.push_back(preparing); },
            [this](PersistenceResult<ScreenshotTranslationResult> result) { onCompletion(std::move(result)); });
    }
};

TEST(TranslationTaskHost, ReportsTheOutcomeOnceAfterTheCallThatMadeIt) {
    HostRun run;
    const auto host = run.host();
    EXPECT_EQ(host->requestID(), uuid(1));
    EXPECT_EQ(run.backend.sessionPairs.size(), 1u);
    EXPECT_TRUE(run.outcomes.empty());

    run.executor.drain();
    ASSERT_EQ(run.outcomes.size(), 1u);
    EXPECT_EQ(run.outcomes[0].value().translatedText, "译文：Hello\nworld");
    EXPECT_EQ(run.preparingCalls, (std::vector<bool>{true, false}));

    run.backend.translateError = std::make_exception_ptr(std::runtime_error("不支持该语言"));
    const auto failing = run.host();
    run.executor.drain();
    ASSERT_EQ(run.outcomes.size(), 2u);
    EXPECT_FALSE(run.outcomes[1].succeeded());
}

TEST(TranslationTaskHost, ADestroyedOrCancelledHostReportsNothing) {
    HostRun run;
    run.backend.holdTranslations = true;

    // Destroyed while the system translates.
    auto host = run.host();
    run.executor.drain();
    ASSERT_EQ(run.backend.heldCount(), 1u);
    host.reset();
    EXPECT_TRUE(run.backend.release());

    // Destroyed before it started.
    run.host().reset();
    run.executor.drain();

    // A cancellation from the system itself.
    run.backend.holdTranslations = false;
    run.backend.translateError = std::make_exception_ptr(CancellationError());
    const auto cancelled = run.host();
    run.executor.drain();

    EXPECT_TRUE(run.outcomes.empty());
    EXPECT_EQ(run.backend.translatedTexts.size(), 2u);
}

TEST(ScreenshotTranslationValues, CompareByCaseAndPayload) {
    using State = ScreenshotTranslationState;
    EXPECT_NE(State::failed("a"), State::failed("b"));
    EXPECT_EQ(State::failed("a"), State::failed("a"));
    EXPECT_NE(State::translating(ScreenshotTranslationScope::selection),
              State::translating(ScreenshotTranslationScope::fullTranscript));
    EXPECT_NE(State::translating(ScreenshotTranslationScope::selection),
              State::ready(ScreenshotTranslationScope::selection));
    EXPECT_EQ(State::idle(), State());
    EXPECT_EQ(std::hash<ScreenshotTranslationLanguage>{}({"en"}), std::hash<std::string>{}("en"));
}

TEST(NoTranslationBackend, IsUnavailableAndFailsASessionWithTheLinuxText) {
    NoTranslationBackend backend;
    EXPECT_FALSE(backend.isAvailable());
    const auto outcome = std::make_shared<Outcome>();
    keep(ScreenshotTranslationProvider::translate(backend.session(kPair), [](bool) {}, request(), {}), outcome);
    ASSERT_TRUE(outcome->error);
    try {
        std::rethrow_exception(outcome->error);
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "当前构建未提供离线翻译。");
    }
}

} // namespace
} // namespace tavrilune
