#include "app/platform/fake/FakeTextRecognizer.h"

#include <optional>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "core/support/CancellationError.h"
#include "core/support/fake/ManualExecutor.h"

namespace tavrilune {
namespace {

// The double the capture controller's tests lean on: its answers come later, once each.
TEST(FakeTextRecognizer, AnswersThroughTheExecutorFromTheScriptOrWhenReleasedAndHonoursAStop) {
    const auto executor = std::make_shared<ManualExecutor>();
    FakeTextRecognizer recognizer(executor);
    std::vector<PersistenceResult<ScreenshotOCRResult>> answers;
    const auto keep = [&](PersistenceResult<ScreenshotOCRResult> answer) { answers.push_back(std::move(answer)); };

    recognizer.answerNext(FakeTextRecognizer::resultFor("Hello  世界\n\nOCR"));
    recognizer.recognize(QImage(4, 4, QImage::Format_RGB32), {"en-US"}, {}, keep);
    EXPECT_TRUE(answers.empty());
    executor->drain();
    ASSERT_EQ(answers.size(), 1u);
    const ScreenshotOCRResult scripted = answers[0].value();
    EXPECT_EQ(scripted.transcript, "Hello 世界\nOCR");
    EXPECT_EQ(scripted.analysis->lines().size(), 2u);

    std::stop_source stop;
    recognizer.recognize(QImage(), {"zh-Hans"}, stop.get_token(), keep);
    recognizer.recognize(QImage(), {}, {}, keep);
    EXPECT_EQ(recognizer.waitingCount(), 2u);
    stop.request_stop();
    executor->drain();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_THROW(answers[1].value(), CancellationError);

    EXPECT_TRUE(recognizer.fail(std::make_exception_ptr(ScreenshotOCRError::unsupported())));
    EXPECT_FALSE(recognizer.complete(FakeTextRecognizer::resultFor("")));
    executor->drain();
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_THROW(answers[2].value(), ScreenshotOCRError);
    EXPECT_EQ(recognizer.recordedLocales(), (std::vector<std::vector<std::string>>{{"en-US"}, {"zh-Hans"}, {}}));
    EXPECT_EQ(recognizer.recordedImages().front().width(), 4);
}

} // namespace
} // namespace tavrilune
