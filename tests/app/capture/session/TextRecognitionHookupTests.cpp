// Text recognition and translation as the capture session runs them: when a selection
// is recognised and on which pixels, the cache per selection, stale answers, the copies,
// and the translation requests with their completion.

#include <set>
#include <stdexcept>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/clipboard/PasteboardTypes.h"
#include "tests/app/capture/session/CaptureSessionFixture.h"

namespace tavrilune::testing {
namespace {

using ::testing::ElementsAre;

constexpr ScreenshotRect kRecognisedRegion{100, 100, 400, 300};

// White left of x = 960, black to the right.
QImage halves() {
    QImage image = Session::image();
    image.fill(Qt::white);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 960; x < image.width(); ++x) {
            image.setPixelColor(x, y, Qt::black);
        }
    }
    return image;
}

struct Recognising : Session {
    explicit Recognising(bool recognizes = true) : Session(recognizes) {
        controller->start(false);
        grabber->answer(halves());
        controller->selectWindow(kRecognisedRegion);
    }
    ScreenshotCaptureController& c() { return *controller; }
    // Answers the waiting recognition and delivers the answer.
    void recognise(const std::string& text) {
        ASSERT_TRUE(recognizer->complete(FakeTextRecognizer::resultFor(text)));
        executor->drain();
    }
    std::string status() const { return controller->statusMessage().value_or(""); }
    std::optional<std::string> clipboardText() { return pasteboard->string(PasteboardTypes::string); }
};

TEST(TextRecognitionHookup, ReopeningOverTheSameSelectionShowsTheSameResult) {
    Recognising s;
    s.c().toggleOCR();
    EXPECT_TRUE(s.c().recognition()->presented());
    EXPECT_EQ(s.c().recognition()->state(), ScreenshotOCRState::recognizing());
    EXPECT_EQ(s.cursors->current, CaptureCursor::arrow);
    ASSERT_EQ(s.recognizer->callCount(), 1U);
    const std::vector<std::string>& locales = s.recognizer->recordedLocales().front();
    ASSERT_GE(locales.size(), 2U);
    EXPECT_EQ(locales[0], "en-US");
    EXPECT_EQ(locales[1], "zh-Hans");
    EXPECT_EQ(std::set<std::string>(locales.begin(), locales.end()).size(), locales.size()) << "no repeats";
    EXPECT_EQ(s.recognizer->recordedImages().front().size(), QSize(400, 300)) << "the selection's pixels";

    s.recognise("Hello 世界");
    EXPECT_EQ(s.c().recognition()->state(), ScreenshotOCRState::ready());
    EXPECT_EQ(s.c().recognition()->transcriptText(), QStringLiteral("Hello 世界"));
    EXPECT_FALSE(s.c().recognition()->isRunning());

    s.c().toggleOCR();
    EXPECT_FALSE(s.c().recognition()->presented());
    s.c().toggleOCR();
    EXPECT_TRUE(s.c().recognition()->presented());
    EXPECT_EQ(s.c().recognition()->state(), ScreenshotOCRState::ready());
    EXPECT_EQ(s.recognizer->callCount(), 1U);
}

TEST(TextRecognitionHookup, ACaptureStartedForTextOpensRecognitionOnceARegionIsChosen) {
    Session s;
    s.controller->start(true);
    s.grabber->answer(halves());
    EXPECT_FALSE(s.controller->recognition()->presented());
    s.controller->selectWindow(kRecognisedRegion);
    EXPECT_TRUE(s.controller->recognition()->presented());
    EXPECT_EQ(s.recognizer->callCount(), 1U);
}

TEST(TextRecognitionHookup, ACaptureOnTheScreenStartsLoadingTheRecognizerAndClosingItStopsThat) {
    Session s;
    s.controller->start(false);
    EXPECT_TRUE(s.recognizer->preparations().empty()) << "nothing before the screen is frozen";
    s.grabber->answer(halves());
    EXPECT_TRUE(s.recognizer->preparations().empty()) << "nothing before the overlay's first frame";
    s.panel->showFrame();
    ASSERT_EQ(s.recognizer->preparations().size(), 1U);
    const FakeTextRecognizer::Preparation first = s.recognizer->preparations().front();
    ASSERT_GE(first.locales.size(), 2U);
    EXPECT_EQ(first.locales[0], "en-US");
    EXPECT_EQ(first.locales[1], "zh-Hans");
    EXPECT_FALSE(first.stop.stop_requested());

    s.controller->selectWindow(kRecognisedRegion);
    EXPECT_FALSE(first.stop.stop_requested()) << "choosing a region keeps it loading";
    EXPECT_EQ(s.recognizer->releases(), 0);
    s.controller->cancel();
    EXPECT_TRUE(first.stop.stop_requested());
    EXPECT_EQ(s.recognizer->callCount(), 0U);
    EXPECT_EQ(s.recognizer->releases(), 1) << "a capture that read no text leaves nothing of the recognizer";
}

TEST(TextRecognitionHookup, ACaptureThatReadTextLeavesTheRecognizerLoadedAndTheNextOneThatReadsNoneLetsItGo) {
    Recognising s;
    s.panel->showFrame();
    s.c().toggleOCR();
    s.recognise("Hello");
    s.c().cancel();
    EXPECT_EQ(s.recognizer->releases(), 0) << "kept for the next reading a while";

    s.controller->start(false);
    s.grabber->answer(halves());
    s.panel->showFrame();
    ASSERT_EQ(s.recognizer->preparations().size(), 2U);
    s.controller->selectWindow(kRecognisedRegion);
    s.controller->cancel();
    EXPECT_EQ(s.recognizer->releases(), 1);
}

TEST(TextRecognitionHookup, AMovedSelectionIsRecognisedAnewOnItsOwnPixels) {
    Recognising s;
    s.c().toggleOCR();
    s.recognise("Hello");
    s.c().closeOCR();
    // A drag from the middle moves the selection half over the black side.
    s.drag({300, 250}, {900, 250});
    ASSERT_EQ(s.c().selection()->rect(), (ScreenshotRect{700, 100, 400, 300}));
    EXPECT_EQ(s.c().recognition()->result(), std::nullopt) << "the move cleared the cache";
    s.c().toggleOCR();
    ASSERT_EQ(s.recognizer->callCount(), 2U);
    const QImage& moved = s.recognizer->recordedImages().back();
    EXPECT_EQ(moved.pixelColor(10, 10), QColor(Qt::white));
    EXPECT_EQ(moved.pixelColor(390, 10), QColor(Qt::black));
}

TEST(TextRecognitionHookup, AnAnswerAfterAResizeIsDropped) {
    Recognising s;
    s.c().toggleOCR();
    s.c().closeOCR();
    EXPECT_TRUE(s.c().recognition()->isRunning()) << "closing keeps the recognition running";
    s.drag({500, 400}, {600, 450});
    EXPECT_EQ(s.c().recognition()->state(), ScreenshotOCRState::idle());
    EXPECT_FALSE(s.c().recognition()->isRunning());
    s.recognizer->complete(FakeTextRecognizer::resultFor("stale"));
    s.executor->drain();
    EXPECT_EQ(s.c().recognition()->state(), ScreenshotOCRState::idle());
    EXPECT_EQ(s.c().recognition()->result(), std::nullopt);
}

TEST(TextRecognitionHookup, NoTextIsEmptyAndAFailureShowsUntilARetry) {
    Recognising s;
    s.recognizer->answerNext(FakeTextRecognizer::resultFor(""));
    s.c().toggleOCR();
    s.executor->drain();
    EXPECT_EQ(s.c().recognition()->state(), ScreenshotOCRState::empty());

    s.recognizer->failNext(std::make_exception_ptr(std::runtime_error("引擎无法读取图片")));
    s.c().retryOCR();
    s.executor->drain();
    const ScreenshotOCRState failed = ScreenshotOCRState::failed("文字识别失败：引擎无法读取图片");
    EXPECT_EQ(s.c().recognition()->state(), failed);
    s.c().closeOCR();
    s.c().toggleOCR();
    EXPECT_EQ(s.c().recognition()->state(), failed);
    EXPECT_EQ(s.recognizer->callCount(), 2U) << "reopening does not repeat a failure";
    s.c().retryOCR();
    EXPECT_EQ(s.recognizer->callCount(), 3U);
    EXPECT_EQ(s.c().recognition()->state(), ScreenshotOCRState::recognizing());
}

TEST(TextRecognitionHookup, WithoutAnEngineRecognitionIsUnsupported) {
    const std::string unsupported = "文字识别失败：此系统不支持文字识别（缺少 tesseract 语言数据）。";
    Recognising none(false);
    none.c().toggleOCR();
    EXPECT_EQ(none.c().recognition()->state(), ScreenshotOCRState::failed(unsupported));
    EXPECT_EQ(none.c().recognition()->failureMessage().toStdString(), unsupported);

    Recognising missingData;
    missingData.recognizer->failNext(std::make_exception_ptr(ScreenshotOCRError::unsupported()));
    missingData.c().toggleOCR();
    missingData.executor->drain();
    EXPECT_EQ(missingData.c().recognition()->state(), ScreenshotOCRState::failed(unsupported));
}

TEST(TextRecognitionHookup, OpeningStopsAColourPickWithoutCopyingAndClearsTheMessage) {
    Recognising s;
    s.c().toggleColorPicker();
    s.c().pointerDown({300, 250});
    ASSERT_EQ(s.status(), "已复制 #FFFFFF");
    const std::size_t writes = s.pasteboard->writes.size();
    s.c().toggleColorPicker();
    s.c().toggleOCR();
    EXPECT_FALSE(s.c().isPickingColor());
    EXPECT_EQ(s.pasteboard->writes.size(), writes);
    EXPECT_EQ(s.c().statusMessage(), std::nullopt);
    EXPECT_TRUE(s.c().recognition()->presented());
}

TEST(TextRecognitionHookup, SelectedTextIsCopiedWithItsBlanksAndBlankTextNotAtAll) {
    Recognising s;
    s.c().copyOCRSelection(QStringLiteral(" \n\t "));
    EXPECT_TRUE(s.pasteboard->writes.empty());
    EXPECT_EQ(s.c().statusMessage(), std::nullopt);
    s.c().copyOCRSelection(QStringLiteral("  截图 text \n"));
    EXPECT_EQ(s.clipboardText(), "  截图 text \n");
    EXPECT_EQ(s.status(), "已复制所选文字");
}

TEST(TextRecognitionHookup, TheTranscriptAndTheTranslationAreCopiedOrTheRefusalShown) {
    Recognising s;
    s.translator->available = true;
    s.c().copyOCRTranscript();
    s.c().copyTranslation();
    EXPECT_TRUE(s.pasteboard->writes.empty()) << "nothing to copy yet";

    s.c().toggleOCR();
    s.recognise("Good morning");
    s.c().copyOCRTranscript();
    EXPECT_EQ(s.clipboardText(), "Good morning");
    EXPECT_EQ(s.status(), "已复制 OCR 全文");

    s.c().requestFullTranslation();
    const Uuid id = s.c().recognition()->translationRequest()->id;
    s.c().finishTranslation(id,
                            PersistenceResult<ScreenshotTranslationResult>::success(
                                {id, "Good morning", "早上好", ScreenshotTranslationScope::fullTranscript, {}, {}}));
    s.c().copyTranslation();
    EXPECT_EQ(s.clipboardText(), "早上好");
    EXPECT_EQ(s.status(), "已复制中文译文");

    s.pasteboard->refusesWrites = true;
    s.c().copyOCRSelection(QStringLiteral("morning"));
    EXPECT_EQ(s.status(), "无法写入系统剪贴板。");
}

TEST(Translation, UnavailableFailsAtOnceAndPublishesNoRequest) {
    Recognising s;
    s.c().toggleOCR();
    s.recognise("Hello");
    s.c().requestFullTranslation();
    EXPECT_EQ(s.c().recognition()->translationState(), ScreenshotTranslationState::failed("当前构建未提供离线翻译。"));
    EXPECT_EQ(s.c().recognition()->translationRequest(), std::nullopt);
    EXPECT_FALSE(s.c().recognition()->translationAvailable());
}

TEST(Translation, ARequestHoldsTheTrimmedTextAndTheEnglishToChinesePair) {
    Recognising s;
    s.translator->available = true;
    s.c().toggleOCR();
    s.recognise("Hello");
    s.c().requestSelectionTranslation(QStringLiteral("  Hello \n"));
    ASSERT_TRUE(s.c().recognition()->translationRequest());
    const ScreenshotTranslationRequest request = *s.c().recognition()->translationRequest();
    EXPECT_EQ(request.text, "Hello");
    EXPECT_EQ(request.scope, ScreenshotTranslationScope::selection);
    EXPECT_EQ(request.pair, (ScreenshotTranslationPair{{"en"}, {"zh-Hans"}}));
    EXPECT_TRUE(request.segments.empty());
    EXPECT_EQ(s.c().recognition()->translationState(),
              ScreenshotTranslationState::translating(ScreenshotTranslationScope::selection));

    s.c().requestFullTranslation();
    EXPECT_EQ(s.c().recognition()->translationRequest(), request) << "ignored while one runs";

    // Closing drops the running request; its late answer changes nothing.
    s.c().closeOCR();
    EXPECT_EQ(s.c().recognition()->translationRequest(), std::nullopt);
    EXPECT_EQ(s.c().recognition()->translationState(), ScreenshotTranslationState::idle());
    s.c().finishTranslation(request.id, PersistenceResult<ScreenshotTranslationResult>::success(
                                            {request.id, "Hello", "你好", request.scope, request.pair, {}}));
    EXPECT_EQ(s.c().recognition()->translationResult(), std::nullopt);

    // A failure is shown; the retry asks for the same text and scope again.
    s.c().toggleOCR();
    s.c().requestFullTranslation();
    const Uuid failing = s.c().recognition()->translationRequest()->id;
    s.c().finishTranslation(failing, PersistenceResult<ScreenshotTranslationResult>::failure(
                                         std::make_exception_ptr(std::runtime_error("语言未下载"))));
    EXPECT_EQ(s.c().recognition()->translationState(), ScreenshotTranslationState::failed("翻译失败：语言未下载"));
    s.c().retryTranslation();
    EXPECT_NE(s.c().recognition()->translationRequest()->id, failing);
    EXPECT_EQ(s.c().recognition()->translationRequest()->text, "Hello");
    EXPECT_EQ(s.c().recognition()->translationState(),
              ScreenshotTranslationState::translating(ScreenshotTranslationScope::fullTranscript));
}

TEST(Translation, AFinishedTranslationAndTheResultStayForTheNextOpening) {
    Recognising s;
    s.translator->available = true;
    s.c().toggleOCR();
    s.recognise("Hello");
    s.c().requestFullTranslation();
    const ScreenshotTranslationRequest request = *s.c().recognition()->translationRequest();
    const ScreenshotTranslationResult result{request.id, "Hello", "你好", request.scope, request.pair, {}};
    s.c().finishTranslation(Uuid(), PersistenceResult<ScreenshotTranslationResult>::success(result));
    EXPECT_EQ(s.c().recognition()->translationResult(), std::nullopt) << "another request's answer";
    s.c().finishTranslation(request.id, PersistenceResult<ScreenshotTranslationResult>::success(result));
    EXPECT_EQ(s.c().recognition()->translationState(),
              ScreenshotTranslationState::ready(ScreenshotTranslationScope::fullTranscript));
    EXPECT_EQ(s.c().recognition()->translationRequest(), request) << "left in place";

    s.c().closeOCR();
    s.c().toggleOCR();
    EXPECT_EQ(s.c().recognition()->translationResult(), result);
    EXPECT_EQ(s.c().recognition()->translatedText(), QStringLiteral("你好"));
    EXPECT_EQ(s.c().recognition()->transcriptText(), QStringLiteral("Hello"));
    EXPECT_EQ(s.recognizer->callCount(), 1U);

    // A new capture starts without either.
    s.controller->cancel();
    s.controller->start(false);
    s.grabber->answer(halves());
    EXPECT_EQ(s.c().recognition()->result(), std::nullopt);
    EXPECT_EQ(s.c().recognition()->translationResult(), std::nullopt);
    EXPECT_EQ(s.c().recognition()->translationRequest(), std::nullopt);
    EXPECT_EQ(s.c().recognition()->state(), ScreenshotOCRState::idle());
}

TEST(Translation, PreparingLanguagesLowersTheOverlayOnceAndRestoresItsLevel) {
    Recognising s;
    s.translator->available = true;
    s.c().toggleOCR();
    s.recognise("Hello");
    s.calls->clear();
    s.c().setPreparingTranslationLanguages(true);
    s.c().setPreparingTranslationLanguages(true);
    s.c().setPreparingTranslationLanguages(false);
    s.c().setPreparingTranslationLanguages(false);
    EXPECT_THAT(*s.calls, ElementsAre("panel.lowered", "panel.raised", "panel.restore"));

    // A completion restores it too.
    s.c().requestFullTranslation();
    s.c().setPreparingTranslationLanguages(true);
    s.calls->clear();
    const Uuid id = s.c().recognition()->translationRequest()->id;
    s.c().finishTranslation(
        id, PersistenceResult<ScreenshotTranslationResult>::failure(std::make_exception_ptr(std::runtime_error("x"))));
    EXPECT_THAT(*s.calls, ElementsAre("panel.raised", "panel.restore"));
}

} // namespace
} // namespace tavrilune::testing
