// The views of text recognition over the real controller: the live text over the
// selection, the selectable text of the popover and the popover in its states.

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>

#include <gtest/gtest.h>

#include "app/capture/overlay/LiveTextOverlay.h"
#include "app/panels/design/ThemedMenu.h"
#include "core/clipboard/PasteboardTypes.h"
#include "tests/app/capture/overlay/OverlayTestSupport.h"

namespace tavrilune {
namespace {

using testing::ClickableOverlayScene;

// The selection, one and a half times the analysed image's size, the popover beside it.
const QRectF kRecognisedSelection(20, 60, 300, 90);
// The X keycode of the key in the position of C.
constexpr quint32 kKeyC = 54;

TextSymbol symbol(int x, int y, const char* text) { return {{x, y, 10, 20}, text}; }

// "Hi" and a blank word on the first line, "截图" on the second, in a 200 × 60 image.
std::shared_ptr<const TextAnalysis> analysis() {
    TextLine first{
        {0, 0, 40, 20},
        {{{0, 0, 20, 20}, {symbol(0, 0, "H"), symbol(10, 0, "i")}, 0}, {{30, 0, 10, 20}, {symbol(30, 0, " ")}, 1}}};
    TextLine second{{0, 30, 20, 20}, {{{0, 30, 20, 20}, {symbol(0, 30, "截"), symbol(10, 30, "图")}, 0}}};
    return std::make_shared<const TextAnalysis>(200, 60, std::vector<TextLine>{first, second});
}

ScreenshotOCRResult resultOf(std::shared_ptr<const TextAnalysis> analysis) {
    std::string transcript = analysis->transcript();
    return {std::move(analysis), std::move(transcript)};
}

// A session recognising its selection, the recognizer's answer delivered.
struct RecognisedScene : ClickableOverlayScene {
    explicit RecognisedScene(ScreenshotOCRResult result = resultOf(analysis())) {
        annotate(kRecognisedSelection);
        controller().toggleOCR();
        EXPECT_TRUE(session.recognizer->complete(std::move(result)));
        session.executor->drain();
    }
    LiveTextOverlay& liveText() { return *qobject_cast<LiveTextOverlay*>(find("liveText")); }
    // The view point over the middle of an image pixel box.
    static QPointF over(int x, int y) {
        return {kRecognisedSelection.x() + 1.5 * (x + 5), kRecognisedSelection.y() + 1.5 * (y + 10)};
    }
    void drag(QPointF from, QPointF to) {
        test::pressMouse(window(), from);
        dragTo(to);
        releaseAt(to);
    }
    // Ctrl (and Shift) with the key where C is, as the X server delivers it; whether
    // something took it: the session's filter for the window, else the item itself.
    bool copyKey(QObject& target, bool shift = false) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier | (shift ? Qt::ShiftModifier : Qt::NoModifier),
                        kKeyC, 0x63, 0, shift ? QStringLiteral("C") : QStringLiteral("c"));
        press.setAccepted(false);
        const bool filtered = QCoreApplication::sendEvent(&target, &press);
        return target.isWindowType() ? filtered : press.isAccepted();
    }
    std::string copied() { return session.pasteboard->string(PasteboardTypes::string).value_or(""); }
    std::string status() const { return session.controller->statusMessage().value_or(""); }
};

TEST(LiveText, ADragSelectsInReadingOrderAndTheCopyKeysHandItOverAsItIs) {
    RecognisedScene scene;
    ASSERT_TRUE(scene.find("liveText")->isVisible());
    scene.drag(RecognisedScene::over(0, 30), RecognisedScene::over(10, 0));
    EXPECT_EQ(scene.liveText().selectedText(), QStringLiteral("i  \n截")) << "from the press back to the pointer";
    test::keepRender(scene.grab(), QStringLiteral("live-text-selection"));

    scene.drag(RecognisedScene::over(0, 0), RecognisedScene::over(30, 0));
    ASSERT_EQ(scene.liveText().selectedText(), QStringLiteral("Hi  "));
    EXPECT_TRUE(scene.copyKey(scene.window()));
    EXPECT_EQ(scene.copied(), "Hi  ") << "untrimmed";
    EXPECT_EQ(scene.status(), "已复制所选文字");
    scene.session.pasteboard->clearContents();
    EXPECT_TRUE(scene.copyKey(scene.window(), true)) << "Shift does not matter";
    EXPECT_EQ(scene.copied(), "Hi  ");

    std::unique_ptr<QMenu> menu = scene.liveText().contextMenu();
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("复制所选文字"));
    EXPECT_EQ(actions[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+C")));
    EXPECT_TRUE(actions[0]->isEnabled());
    EXPECT_EQ(actions[1]->text(), QStringLiteral("英译中不可用：当前构建未提供离线翻译"));
    EXPECT_FALSE(actions[1]->isEnabled());
    // The program's menu: the record menu's item height and padding.
    EXPECT_EQ(menu->style(), &ThemedMenu::style());
    menu->ensurePolished();
    menu->resize(menu->sizeHint());
    for (QAction* action : actions) {
        EXPECT_EQ(menu->actionGeometry(action).height(), ThemedMenu::kItemHeight);
    }
    scene.session.pasteboard->clearContents();
    actions[0]->trigger();
    EXPECT_EQ(scene.copied(), "Hi") << "the menu hands over the trimmed text";
    actions[1]->trigger();
    EXPECT_EQ(scene.controller().recognition()->translationRequest(), std::nullopt) << "inert";
}

TEST(LiveText, TheHighlightIsOneBandOverTheSelectedWordsAndTheGapsBetweenThem) {
    RecognisedScene scene;
    // Image pixels 25 (between "i" and the blank word) and 45 (past the line's end).
    const QPoint gap = RecognisedScene::over(20, 0).toPoint();
    const QPoint beyond = RecognisedScene::over(40, 0).toPoint();
    const QPoint secondLine = RecognisedScene::over(0, 30).toPoint();
    const QImage before = scene.grab();
    scene.drag(RecognisedScene::over(0, 0), RecognisedScene::over(30, 0));
    ASSERT_EQ(scene.liveText().selectedText(), QStringLiteral("Hi  "));
    const QImage after = scene.grab();
    EXPECT_NE(after.pixel(gap), before.pixel(gap)) << "the gap inside the selection is shaded";
    EXPECT_EQ(after.pixel(beyond), before.pixel(beyond)) << "past the last selected symbol";
    EXPECT_EQ(after.pixel(secondLine), before.pixel(secondLine)) << "a line outside the selection";
}

TEST(LiveText, ABlankSelectionCopiesNothingAndLetsTheKeyPass) {
    RecognisedScene scene;
    scene.drag(RecognisedScene::over(30, 0), RecognisedScene::over(30, 0));
    ASSERT_EQ(scene.liveText().selectedText(), QStringLiteral(" "));
    EXPECT_FALSE(scene.copyKey(scene.liveText()));
    scene.copyKey(scene.window());
    EXPECT_EQ(scene.copied(), "");
    EXPECT_EQ(scene.status(), "");
    EXPECT_FALSE(scene.liveText().contextMenu()->actions()[0]->isEnabled());
}

TEST(LiveText, TheSameAnalysisKeepsTheSelectionAndANewOneClearsIt) {
    RecognisedScene scene;
    scene.drag(RecognisedScene::over(0, 0), RecognisedScene::over(10, 0));
    ASSERT_EQ(scene.liveText().selectedText(), QStringLiteral("Hi"));
    Q_EMIT scene.controller().recognition()->resultChanged();
    scene.controller().closeOCR();
    scene.controller().toggleOCR();
    EXPECT_EQ(scene.liveText().selectedText(), QStringLiteral("Hi")) << "the same analysis object";

    scene.controller().retryOCR();
    EXPECT_FALSE(scene.find("liveText")->isVisible()) << "no result while recognising";
    ASSERT_TRUE(scene.session.recognizer->complete(resultOf(analysis())));
    scene.session.executor->drain();
    EXPECT_EQ(scene.liveText().selectedText(), QString()) << "an equal but new analysis";
}

TEST(SelectableText, CtrlCWithASelectionGoesToTheSessionAndNotToTheClipboard) {
    RecognisedScene scene;
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    QQuickItem* transcript = scene.find(*scene.find("transcriptPane"), "selectableText");
    const QRectF pane = scene.rect(*transcript);
    scene.drag(pane.topLeft() + QPointF(1, 5), pane.topLeft() + QPointF(pane.width() - 2, 5));
    const QString selected = transcript->property("selectedText").toString();
    ASSERT_FALSE(selected.isEmpty());
    EXPECT_TRUE(scene.copyKey(scene.window()));
    EXPECT_EQ(scene.copied(), selected.toStdString());
    EXPECT_EQ(scene.status(), "已复制所选文字");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));

    // The same text again keeps the selection.
    Q_EMIT scene.controller().recognition()->resultChanged();
    EXPECT_EQ(transcript->property("selectedText").toString(), selected);

    // Ctrl+Shift+C and a copy without a selection are not intercepted.
    scene.session.pasteboard->clearContents();
    scene.copyKey(scene.window(), true);
    EXPECT_EQ(scene.copied(), "");
    QMetaObject::invokeMethod(transcript, "deselect");
    scene.copyKey(scene.window());
    EXPECT_EQ(scene.copied(), "");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
}

TEST(OCRPopover, ItMovesOffTheToolbarAsTheToolbarReportsItsFrame) {
    ClickableOverlayScene scene;
    scene.annotate(kRecognisedSelection);
    scene.controller().toggleOCR();
    QQuickItem* popover = scene.find("ocrPopover");
    ASSERT_EQ(scene.rect(*popover), QRectF(332, 12, 390, 350));
    // A toolbar where the popover stands: no place leaves both it and the selection free,
    // so the popover goes left of the toolbar's start, over the selection.
    scene.controller().setAnnotationToolbarFrame(ClickableOverlayScene::desktopRect({450, 100, 300, 50}));
    // It follows once the toolbar's report is over.
    QCoreApplication::processEvents();
    EXPECT_EQ(scene.rect(*popover), QRectF(48, 12, 390, 350));
}

TEST(OCRPopover, EachStateOfRecognitionAndTranslationIsShown) {
    ClickableOverlayScene scene;
    scene.annotate(kRecognisedSelection);
    scene.controller().toggleOCR();
    QQuickItem* popover = scene.find("ocrPopover");
    ASSERT_TRUE(popover->isVisible());
    EXPECT_EQ(scene.rect(*popover), QRectF(332, 12, 390, 350)) << "right of the selection";
    EXPECT_TRUE(scene.find("recognizing")->isVisible());
    test::keepRender(scene.grab(), QStringLiteral("ocr-popover-recognizing"));

    ASSERT_TRUE(scene.session.recognizer->complete(FakeTextRecognizer::resultFor("")));
    scene.session.executor->drain();
    EXPECT_EQ(scene.find("retryOCR")->property("text").toString(), QStringLiteral("重新识别"));
    EXPECT_EQ(scene.find("recognitionMessageText")->property("text").toString(), QStringLiteral("未识别到文字"));
    test::keepRender(scene.grab(), QStringLiteral("ocr-popover-empty"));

    scene.session.recognizer->failNext(std::make_exception_ptr(ScreenshotOCRError::unsupported()));
    scene.click("retryOCR");
    scene.session.executor->drain();
    EXPECT_EQ(scene.find("recognitionMessageText")->property("text").toString(),
              QStringLiteral("文字识别失败：此系统不支持文字识别（缺少 tesseract 语言数据）。"));
    EXPECT_EQ(scene.find("retryOCR")->property("text").toString(), QStringLiteral("重试"));
    test::keepRender(scene.grab(), QStringLiteral("ocr-popover-failed"));

    scene.session.recognizer->answerNext(FakeTextRecognizer::resultFor("The quick brown fox\njumps over the lazy dog"));
    scene.click("retryOCR");
    scene.session.executor->drain();
    EXPECT_TRUE(scene.find("transcriptPane")->isVisible());
    EXPECT_FALSE(scene.find("copyTranslation")->isVisible());
    QQuickItem* translate = scene.find("translateTranscript");
    EXPECT_FALSE(translate->isEnabled()) << "this build has no translator";
    EXPECT_DOUBLE_EQ(translate->opacity(), 0.45);
    EXPECT_EQ(translate->property("tip").toString(), QStringLiteral("当前构建未提供离线翻译"));
    test::keepRender(scene.grab(), QStringLiteral("ocr-popover-ready"));
    scene.click("copyTranscript");
    EXPECT_EQ(scene.session.pasteboard->string(PasteboardTypes::string),
              "The quick brown fox\njumps over the lazy dog");
}

TEST(OCRPopover, WithATranslatorTheHostRunsTheRequestAndTheTranslationIsShown) {
    ClickableOverlayScene scene;
    scene.session.translator->available = true;
    scene.session.translator->holdTranslations = true;
    scene.session.translator->translations["Good morning"] = "早上好";
    scene.session.recognizer->answerNext(FakeTextRecognizer::resultFor("Good morning"));
    scene.annotate(kRecognisedSelection);
    scene.controller().toggleOCR();
    scene.session.executor->drain();
    QQuickItem* translate = scene.find("translateTranscript");
    ASSERT_TRUE(translate->isEnabled());
    EXPECT_EQ(translate->property("tip").toString(), QStringLiteral("将 OCR 全文翻译为简体中文"));
    EXPECT_FALSE(scene.model().hostsTranslation());

    scene.click("translateTranscript");
    EXPECT_TRUE(scene.model().hostsTranslation());
    scene.session.executor->drain();
    EXPECT_TRUE(scene.find("translating")->isVisible());
    EXPECT_FALSE(translate->isEnabled()) << "no second request while one runs";
    test::keepRender(scene.grab(), QStringLiteral("ocr-popover-translating"));

    ASSERT_TRUE(scene.session.translator->release());
    scene.session.executor->drain();
    EXPECT_FALSE(scene.model().hostsTranslation()) << "gone once the state moved on";
    EXPECT_EQ(scene.controller().recognition()->translatedText(), QStringLiteral("早上好"));
    EXPECT_TRUE(scene.find("translationPane")->isVisible());
    EXPECT_EQ(scene.find("translationCaption")->property("text").toString(), QStringLiteral("全文 · 简体中文"));
    EXPECT_FALSE(scene.find("translationSource")->isVisible()) << "a full translation shows no source";
    EXPECT_TRUE(scene.find("copyTranslation")->isVisible());
    test::keepRender(scene.grab(), QStringLiteral("ocr-popover-translated"));

    // Closing during a translation drops the host.
    scene.controller().requestSelectionTranslation(QStringLiteral("morning"));
    EXPECT_TRUE(scene.model().hostsTranslation());
    scene.controller().closeOCR();
    EXPECT_FALSE(scene.model().hostsTranslation());
}

} // namespace
} // namespace tavrilune
