#include "app/capture/session/ScreenshotRecognition.h"

#include <stdexcept>

#include <QImage>
#include <gtest/gtest.h>

#include "app/platform/fake/FakeTextRecognizer.h"
#include "app/platform/fake/FakeTranslationBackend.h"
#include "core/support/fake/ManualExecutor.h"
#include "core/support/fake/SequentialUuidSource.h"

namespace tavrilune::testing {
namespace {

constexpr ScreenshotRect kArea{0, 0, 40, 20};

struct Recognition {
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    std::shared_ptr<FakeTextRecognizer> recognizer = std::make_shared<FakeTextRecognizer>(executor);
    std::shared_ptr<FakeTranslationBackend> translator = std::make_shared<FakeTranslationBackend>();
    std::vector<std::string> logged;
    ScreenshotRecognition part{{recognizer, translator, std::make_shared<SequentialUuidSource>(),
                                [this](DiagnosticLogLevel, std::string_view line) { logged.emplace_back(line); }}};

    static QImage pixels() {
        QImage image(40, 20, QImage::Format_ARGB32);
        image.fill(Qt::white);
        return image;
    }
    // Recognises `text` and delivers the answer.
    void recognise(const std::string& text) {
        part.recognize(pixels(), kArea);
        ASSERT_TRUE(recognizer->complete(FakeTextRecognizer::resultFor(text)));
        executor->drain();
    }
    QString read(const char* property) const { return part.property(property).toString(); }
};

TEST(ScreenshotRecognition, AnAnswerCountsOnlyForTheRecognitionItWasAskedFor) {
    Recognition r;
    int results = 0;
    QObject::connect(&r.part, &ScreenshotRecognition::resultChanged, [&] { ++results; });

    r.part.recognize(Recognition::pixels(), kArea);
    EXPECT_EQ(r.read("state"), QStringLiteral("recognizing"));
    EXPECT_TRUE(r.part.isRunning());
    EXPECT_EQ(r.part.selection(), kArea);
    // A second recognition replaces the first; the first's late answer is dropped.
    r.part.recognize(Recognition::pixels(), ScreenshotRect{5, 5, 10, 10});
    r.recognizer->complete(FakeTextRecognizer::resultFor("stale"));
    r.executor->drain();
    EXPECT_EQ(r.part.result(), std::nullopt);
    ASSERT_TRUE(r.recognizer->complete(FakeTextRecognizer::resultFor("fresh")));
    r.executor->drain();
    EXPECT_EQ(r.read("transcript"), QStringLiteral("fresh"));
    EXPECT_EQ(r.read("state"), QStringLiteral("ready"));
    EXPECT_FALSE(r.part.isRunning());
    EXPECT_EQ(results, 1);

    // A reset forgets everything and hides the panel; a stopped recognition stays quiet.
    r.part.setPresented(true);
    r.part.reset();
    EXPECT_FALSE(r.part.presented());
    EXPECT_EQ(r.part.selection(), std::nullopt);
    EXPECT_EQ(r.read("state"), QStringLiteral("idle"));
    EXPECT_EQ(r.read("transcript"), QString());
    r.part.recognize(Recognition::pixels(), kArea);
    r.part.stop();
    r.executor->drain();
    EXPECT_EQ(r.read("state"), QStringLiteral("recognizing")) << "a cancelled answer changes nothing";
}

TEST(ScreenshotRecognition, EachWayOfFailingReadsAsItsState) {
    const std::string unsupported = "文字识别失败：此系统不支持文字识别（缺少 tesseract 语言数据）。";
    struct Case {
        const char* name;
        std::function<void(Recognition&)> run;
        const char* state;
        std::string message;
    };
    const Case cases[] = {
        {"no text", [](Recognition& r) { r.recognise(""); }, "empty", ""},
        {"unreadable pixels", [](Recognition& r) { r.part.recognize(QImage(), kArea); }, "failed",
         "无法读取当前截图选区。"},
        {"engine error",
         [](Recognition& r) {
             r.recognizer->failNext(std::make_exception_ptr(std::runtime_error("引擎无法读取图片")));
             r.part.recognize(Recognition::pixels(), kArea);
             r.executor->drain();
         },
         "failed", "文字识别失败：引擎无法读取图片"},
        {"missing language data",
         [](Recognition& r) {
             r.recognizer->failNext(std::make_exception_ptr(ScreenshotOCRError::unsupported()));
             r.part.recognize(Recognition::pixels(), kArea);
             r.executor->drain();
         },
         "failed", unsupported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recognition r;
        c.run(r);
        EXPECT_EQ(r.read("state"), QString::fromUtf8(c.state));
        EXPECT_EQ(r.read("failureMessage").toStdString(), c.message);
        EXPECT_FALSE(r.part.isRunning());
    }

    ScreenshotRecognition none({nullptr, nullptr, std::make_shared<SequentialUuidSource>(), {}});
    none.recognize(Recognition::pixels(), kArea);
    EXPECT_EQ(none.state(), ScreenshotOCRState::failed(unsupported));
    EXPECT_FALSE(none.property("translationAvailable").toBool());
}

TEST(ScreenshotRecognition, ATranslationIsPublishedOnceAndAnsweredOnlyForItsOwnRequest) {
    Recognition r;
    EXPECT_FALSE(r.part.requestFullTranslation()) << "nothing recognised yet";
    r.recognise("Hello");
    int changes = 0;
    QObject::connect(&r.part, &ScreenshotRecognition::translationChanged, [&] { ++changes; });

    EXPECT_FALSE(r.part.requestTranslation(" \n ", ScreenshotTranslationScope::selection)) << "blank";
    ASSERT_TRUE(r.part.requestFullTranslation());
    const ScreenshotTranslationRequest request = *r.part.translationRequest();
    EXPECT_EQ(request.text, "Hello");
    EXPECT_EQ(r.read("translationState"), QStringLiteral("translating"));
    EXPECT_EQ(r.read("translationScope"), QStringLiteral("fullTranscript"));
    EXPECT_FALSE(r.part.requestTranslation("other", ScreenshotTranslationScope::selection)) << "one at a time";

    r.part.finishTranslation(Uuid(), PersistenceResult<ScreenshotTranslationResult>::success({}));
    EXPECT_EQ(r.read("translationState"), QStringLiteral("translating")) << "another request's answer";
    r.part.finishTranslation(request.id, PersistenceResult<ScreenshotTranslationResult>::success(
                                             {request.id, "Hello", "你好", request.scope, request.pair, {}}));
    EXPECT_EQ(r.read("translationState"), QStringLiteral("ready"));
    EXPECT_EQ(r.read("translatedText"), QStringLiteral("你好"));
    EXPECT_EQ(r.read("translationSourceText"), QStringLiteral("Hello"));
    EXPECT_EQ(changes, 2);

    // Unavailable translation fails at once and keeps what was there.
    r.translator->available = false;
    EXPECT_FALSE(r.part.retryTranslation());
    EXPECT_EQ(r.read("translationFailureMessage"), QStringLiteral("当前构建未提供离线翻译。"));
    EXPECT_EQ(r.part.translationRequest(), request);
    EXPECT_EQ(r.read("translatedText"), QStringLiteral("你好"));
}

} // namespace
} // namespace tavrilune::testing
