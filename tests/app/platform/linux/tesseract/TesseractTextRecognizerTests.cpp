#include "app/platform/linux/TesseractTextRecognizer.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/platform/linux/tesseract/TesseractEngine.h"
#include "core/support/CancellationError.h"
#include "core/support/ParallelPieces.h"
#include "core/support/Text.h"
#include "tests/app/platform/linux/tesseract/RecognizerHarness.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/OffscreenWidgets.h"
#include "tests/support/TemporaryFolder.h"

namespace tavrilune {
namespace {

// Fonts need an application; the offscreen platform needs no display.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new testing::OffscreenWidgetsEnvironment); // gtest owns it

QFont fixtureFont() {
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(20);
    return font;
}

constexpr int kLeft = 20;
const QString kFirstLine = QStringLiteral("Hello 世界");
const QString kSecondLine = QStringLiteral("截图文字识别 OCR 2024");

// Black text on white: kFirstLine with its baseline at y = 40, kSecondLine at y = 80.
QImage fixture() {
    QImage image(420, 110, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(fixtureFont());
    painter.setPen(Qt::black);
    painter.drawText(kLeft, 40, kFirstLine);
    painter.drawText(kLeft, 80, kSecondLine);
    return image;
}

// `count` lines of mixed text, 26 px apart.
QImage page(int count) {
    QImage image(900, 30 + count * 26, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font = fixtureFont();
    font.setPixelSize(16);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QString samples[] = {QStringLiteral("剪贴板历史记录支持搜索和收藏 Clipboard history"),
                               QStringLiteral("The recognizer runs on a worker thread 后台线程"),
                               QStringLiteral("截图文字识别 OCR 2024 版本更新说明")};
    for (int index = 0; index < count; ++index) {
        painter.drawText(20, 30 + index * 26, samples[index % 3] + QStringLiteral(" %1").arg(index));
    }
    return image;
}

using Harness = testing::RecognizerHarness;

std::optional<TextSymbol> findSymbol(const TextAnalysis& analysis, const std::string& text) {
    for (std::size_t index = 0; index < analysis.symbolCount(); ++index) {
        if (analysis.symbol(index).text == text) {
            return analysis.symbol(index);
        }
    }
    return std::nullopt;
}

std::string mappedLibraries() {
    std::ifstream maps("/proc/self/maps");
    return std::string(std::istreambuf_iterator<char>(maps), {});
}

TEST(TesseractTextRecognizer, ReadsChineseAndEnglishWithBoxesOnTheGlyphs) {
    Harness harness;
    const ScreenshotOCRResult result = harness.read(fixture()).value();

    EXPECT_THAT(result.transcript, ::testing::HasSubstr("Hello 世界"));
    EXPECT_THAT(result.transcript, ::testing::HasSubstr("截图文字识别"));
    ASSERT_TRUE(result.analysis);
    EXPECT_EQ(result.transcript, result.analysis->transcript());
    EXPECT_EQ(result.analysis->imageWidth(), 420);
    EXPECT_EQ(result.analysis->lines().size(), 2u);

    // The glyph of 世 as the font draws it.
    const QFontMetrics metrics(fixtureFont());
    const QRect glyph = metrics.boundingRect(QStringLiteral("世"))
                            .translated(kLeft + metrics.horizontalAdvance(QStringLiteral("Hello ")), 40);
    const std::optional<TextSymbol> shi = findSymbol(*result.analysis, "世");
    ASSERT_TRUE(shi.has_value());
    const QRect box(shi->box.x, shi->box.y, shi->box.width, shi->box.height);
    const QRect common = box.intersected(glyph);
    EXPECT_GT(common.width() * common.height(), glyph.width() * glyph.height() / 2)
        << "box " << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
}

// Lines drawn as a capture shows them, with each character's columns as the font lays
// them out.
struct DrawnLine {
    QString text;
    int pixelSize;
    int baseline;
    // Per character: its columns, blank characters left out.
    std::vector<std::pair<QString, std::pair<double, double>>> glyphs;
};

QImage drawLines(std::vector<DrawnLine>& lines) {
    QImage image(640, lines.back().baseline + 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    for (DrawnLine& line : lines) {
        QFont font = fixtureFont();
        font.setPixelSize(line.pixelSize);
        painter.setFont(font);
        painter.drawText(kLeft, line.baseline, line.text);
        QTextLayout layout(line.text, font);
        layout.beginLayout();
        const QTextLine laid = layout.createLine();
        layout.endLayout();
        for (int index = 0; index < line.text.size(); ++index) {
            if (!line.text.at(index).isSpace()) {
                line.glyphs.push_back(
                    {line.text.mid(index, 1), {kLeft + laid.cursorToX(index), kLeft + laid.cursorToX(index + 1)}});
            }
        }
    }
    return image;
}

TEST(TesseractTextRecognizer, APointerOnAGlyphFindsThatGlyphAndAPressBesideALineFindsItsEnd) {
    std::vector<DrawnLine> lines{{QStringLiteral("Quarterly report 2026"), 28, 44, {}},
                                 {QStringLiteral("截图文字识别测试"), 28, 90, {}},
                                 {QStringLiteral("Open the panel with Alt+V 打开历史面板"), 20, 130, {}},
                                 {QStringLiteral("共 128 条记录，已选择 3 条 Clipboard history"), 16, 164, {}}};
    const QImage image = drawLines(lines);
    Harness harness;
    const ScreenshotOCRResult result = harness.read(image).value();
    const TextAnalysis& analysis = *result.analysis;
    ASSERT_EQ(analysis.lines().size(), lines.size()) << result.transcript;

    std::vector<std::string> misses;
    for (std::size_t line = 0; line < lines.size(); ++line) {
        const TextPixelBox& box = analysis.lines()[line].box;
        const double y = box.y + box.height / 2.0;
        for (const auto& [text, columns] : lines[line].glyphs) {
            const double middle = (columns.first + columns.second) / 2;
            const std::optional<std::size_t> found = analysis.nearestSymbol(middle, y);
            if (!found || analysis.symbol(*found).text != text.toStdString()) {
                misses.push_back(text.toStdString() + " at " + std::to_string(middle) + " found " +
                                 (found ? analysis.symbol(*found).text : "nothing"));
            }
        }
        // A press a few pixels before the first glyph or after the last lands on it.
        const auto& glyphs = lines[line].glyphs;
        const std::optional<std::size_t> first = analysis.symbolAt(glyphs.front().second.first - 4, y);
        const std::optional<std::size_t> last = analysis.symbolAt(glyphs.back().second.second + 4, y);
        ASSERT_TRUE(first && last);
        EXPECT_EQ(analysis.lineOfSymbol(*first), line);
        EXPECT_EQ(analysis.lineOfSymbol(*last), line);
        EXPECT_EQ(analysis.symbol(*first).text, glyphs.front().first.toStdString());
        EXPECT_EQ(analysis.symbol(*last).text, glyphs.back().first.toStdString());
    }
    EXPECT_EQ(misses, std::vector<std::string>());

    // From the first glyph to the middle of the second line's last: both lines whole.
    const auto& [lastGlyph, lastColumns] = lines[1].glyphs.back();
    const TextPixelBox& second = analysis.lines()[1].box;
    const std::optional<std::size_t> anchor = analysis.symbolAt(lines[0].glyphs.front().second.first + 2, 30);
    const std::optional<std::size_t> extent =
        analysis.nearestSymbol((lastColumns.first + lastColumns.second) / 2, second.y + second.height / 2.0);
    ASSERT_TRUE(anchor && extent);
    EXPECT_EQ(analysis.text(*anchor, *extent), "Quarterly report 2026\n截图文字识别测试");
}

// A line the engine read: words of one symbol per code point, with their confidences.
tesseract_engine::ReadLine readLine(const std::vector<std::pair<std::string, float>>& words) {
    tesseract_engine::ReadLine read;
    int x = 0;
    for (const auto& [text, confidence] : words) {
        TextWord word{{x, 0, 10, 20}, {}, read.line.words.empty() ? 0 : 1};
        for (const char32_t codePoint : Text::toUtf32(text)) {
            word.symbols.push_back({{x, 0, 10, 20}, Text::toUtf8(std::u32string(1, codePoint))});
            x += 10;
        }
        read.line.words.push_back(word);
        read.wordConfidences.push_back(confidence);
    }
    return read;
}

TEST(TesseractTextRecognizer, KeepsTheLinesAndWordsTheEngineReadAsText) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, float>> words;
        std::optional<std::string> kept;
    };
    const std::vector<Case> cases{
        {"an icon", {{"te]", 58}}, std::nullopt},
        {"a rule", {{"—", 95}}, std::nullopt},
        {"marks only", {{"|", 90}, {"[", 88}}, std::nullopt},
        {"a picture's texture", {{"Tat", 35}, {"aes", 25}, {"~", 2}, {"oF", 19}}, std::nullopt},
        {"a real word the second language read unsure",
         {{"截图", 96}, {"Quarterly", 18}, {"report", 96}},
         "截图 Quarterly report"},
        {"an icon read as a mark beside a label", {{"@", 75}, {"Delete", 94}, {"2", 67}}, "Delete 2"},
        {"real punctuation", {{"记录", 91}, {"，", 88}, {"已", 91}}, "记录，已"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<TextLine> kept = TesseractTextRecognizer::keptText(readLine(c.words));
        ASSERT_EQ(kept.has_value(), c.kept.has_value());
        if (kept) {
            const TextAnalysis analysis(100, 20, {*kept});
            EXPECT_EQ(analysis.transcript(), *c.kept);
            EXPECT_EQ(kept->words.front().spacesBefore, 0);
        }
    }
}

TEST(TesseractTextRecognizer, ReadsEachLineOfASelectionCutCloseToItsText) {
    // Three lines at 17 px, the picture cut so that the last two run into its right
    // edge and the last sits on its bottom edge.
    QImage page(420, 120, QImage::Format_RGB32);
    page.fill(QColor(252, 252, 250));
    QPainter painter(&page);
    QFont font = fixtureFont();
    font.setPixelSize(17);
    painter.setFont(font);
    painter.setPen(QColor(35, 35, 40));
    const QString lines[] = {QStringLiteral("小镇的早晨很安静，湖面上有一层薄雾。"),
                             QStringLiteral("We walked along the shore for two hours"),
                             QStringLiteral("and stopped at a small cafe near the pier.")};
    for (int index = 0; index < 3; ++index) {
        painter.drawText(10, 30 + index * 36, lines[index]);
    }
    painter.end();
    const QImage cut = page.copy(8, 14, 316, 100);

    Harness harness;
    const ScreenshotOCRResult result = harness.read(cut).value();
    ASSERT_EQ(result.analysis->lines().size(), 3u) << result.transcript;
    const QStringList read = QString::fromStdString(result.transcript).split('\n');
    EXPECT_TRUE(read[0].startsWith(QStringLiteral("小镇的早晨"))) << result.transcript;
    EXPECT_TRUE(read[1].startsWith(QStringLiteral("We walked"))) << result.transcript;
    EXPECT_TRUE(read[2].startsWith(QStringLiteral("and stopped"))) << result.transcript;
}

TEST(TesseractTextRecognizer, BlankAndTinyPicturesReadAsEmpty) {
    Harness harness;
    QImage blank(300, 80, QImage::Format_RGB32);
    blank.fill(Qt::white);
    QImage dot(1, 1, QImage::Format_RGB32);
    dot.fill(Qt::black);
    QImage strip(5, 200, QImage::Format_ARGB32);
    strip.fill(QColor(20, 40, 200, 128));

    for (const QImage& image : {blank, dot, strip}) {
        SCOPED_TRACE(image.width());
        const ScreenshotOCRResult result = harness.read(image).value();
        EXPECT_EQ(result.transcript, "");
        EXPECT_EQ(result.analysis->imageWidth(), image.width());
    }
}

TEST(TesseractTextRecognizer, AFolderWithoutLanguageDataIsUnsupported) {
    const testing::TemporaryFolder empty;
    Harness harness(empty.path());
    EXPECT_TRUE(harness.recognizer->supportedLanguages().empty());

    const PersistenceResult<ScreenshotOCRResult> outcome = harness.read(fixture());
    try {
        outcome.value();
        FAIL() << "recognised without language data";
    } catch (const ScreenshotOCRError& error) {
        EXPECT_EQ(error.errorCase(), ScreenshotOCRError::Case::unsupported);
        EXPECT_EQ("文字识别失败：" + error.description(),
                  "文字识别失败：此系统不支持文字识别（缺少 tesseract 语言数据）。");
    }
}

TEST(TesseractTextRecognizer, AStopDuringRecognitionEndsInCancellationAndTheEnginesStayUsable) {
    std::stop_source stop;
    int submitted = 0;
    // The second job is the first helper engine: the layout is done and reading has begun.
    Harness harness(TesseractTextRecognizer::defaultDataPath, 4, [&] {
        if (++submitted == 2) {
            stop.request_stop();
        }
    });

    const PersistenceResult<ScreenshotOCRResult> stopped =
        harness.read(page(24), {"en-US", "zh-Hans"}, stop.get_token());
    EXPECT_THROW(stopped.value(), CancellationError);

    const ScreenshotOCRResult again = harness.read(fixture()).value();
    EXPECT_THAT(again.transcript, ::testing::HasSubstr("截图文字识别"));
}

TEST(TesseractTextRecognizer, MapsThePreferredLocalesToTheEnginesLanguages) {
    const std::vector<std::string> both{"en-US", "zh-Hans"};
    struct Case {
        std::vector<std::string> locales;
        std::vector<std::string> supported;
        std::optional<std::string> languages;
    };
    const std::vector<Case> cases{
        {{"en-US", "zh-Hans", "zh-CN"}, both, "chi_sim+eng"},
        {{"zh-Hans", "en-US"}, both, "chi_sim+eng"},
        {{}, both, "eng"},
        {{"fr-FR", "zh-CN"}, both, "eng"},
        {{"en-US"}, {"zh-Hans"}, "chi_sim"},
        {{"en-US", "zh-Hans"}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.locales) + " of " + ::testing::PrintToString(c.supported));
        EXPECT_EQ(TesseractTextRecognizer::engineLanguages(c.locales, c.supported), c.languages);
    }

    Harness harness;
    EXPECT_EQ(harness.recognizer->supportedLanguages(), both);
    harness.read(fixture(), {"en-US", "zh-Hans", "zh-CN"}).value();
    harness.read(fixture(), {}).value();
    EXPECT_THAT(harness.logged, ::testing::Contains(::testing::HasSubstr("languages=chi_sim+eng ")));
    EXPECT_THAT(harness.logged, ::testing::Contains(::testing::HasSubstr("languages=eng ")));
}

TEST(TesseractTextRecognizer, FourEnginesReadTheSameLinesInTheSameOrderAsOne) {
    const QImage image = page(16);
    Harness one(TesseractTextRecognizer::defaultDataPath, 1);
    Harness four(TesseractTextRecognizer::defaultDataPath, 4);

    const ScreenshotOCRResult alone = one.read(image).value();
    const ScreenshotOCRResult shared = four.read(image).value();
    ASSERT_EQ(alone.analysis->lines().size(), 16u);
    EXPECT_EQ(alone.analysis->lines(), shared.analysis->lines());
    EXPECT_EQ(alone.analysis->lines().front().words.back().symbols.back().text, "0");
    EXPECT_EQ(one.recognizer->idleEngineCount(), 1u);
    EXPECT_GT(four.recognizer->idleEngineCount(), 1u);
}

TEST(TesseractTextRecognizer, LetsIdleEnginesGoAfterAMinuteWithoutWork) {
    Harness harness;
    harness.read(fixture()).value();
    ASSERT_GT(harness.recognizer->idleEngineCount(), 0u);

    harness.scheduler->advance(TesseractTextRecognizer::idleReleaseSeconds - 1);
    EXPECT_GT(harness.recognizer->idleEngineCount(), 0u);
    harness.scheduler->advance(1);
    EXPECT_EQ(harness.recognizer->idleEngineCount(), 0u);

    // They come back for the next recognition.
    EXPECT_THAT(harness.read(fixture()).value().transcript, ::testing::HasSubstr("Hello"));
}

TEST(TesseractTextRecognizer, LoadsOneEngineAheadOfNeedOnceAndTheOthersARecognitionReadsWithAsItNeedsThem) {
    Harness harness;
    EXPECT_TRUE(harness.prepare());
    EXPECT_EQ(harness.recognizer->idleEngineCount(), 1u) << "the one a recognition starts on";
    EXPECT_TRUE(harness.prepare()) << "what is loaded is ready";
    EXPECT_EQ(std::count_if(harness.logged.begin(), harness.logged.end(),
                            [](const std::string& line) { return line.starts_with("ocr prepare "); }),
              1)
        << "the second call loaded nothing";

    EXPECT_THAT(harness.read(fixture()).value().transcript, ::testing::HasSubstr("Hello"));
    EXPECT_EQ(harness.recognizer->idleEngineCount(), 1u) << "a few lines load no engine beside the first";
    EXPECT_THAT(harness.read(page(16)).value().transcript, ::testing::HasSubstr("Clipboard history"));
    const std::size_t engines = std::min<std::size_t>(4, ParallelPieces::allowedProcessors());
    EXPECT_EQ(harness.recognizer->idleEngineCount(), engines) << "one an allowed processor, up to four";

    harness.scheduler->advance(TesseractTextRecognizer::idleReleaseSeconds - 1);
    EXPECT_EQ(harness.recognizer->idleEngineCount(), engines);
    harness.scheduler->advance(1);
    EXPECT_EQ(harness.recognizer->idleEngineCount(), 0u);
}

TEST(TesseractTextRecognizer, AReleaseLetsGoAtOnceOfWhatIsLoadedAndOfAnEngineArrivingLater) {
    Harness harness;
    EXPECT_TRUE(harness.prepare());
    harness.recognizer->releaseIdle();
    EXPECT_EQ(harness.recognizer->idleEngineCount(), 0u);
    EXPECT_THAT(harness.logged, ::testing::Contains("ocr released 1 idle engines"));

    // Still loading when released: it goes as it arrives.
    harness.threads.hold();
    std::optional<bool> ready;
    harness.recognizer->prepare({"en-US", "zh-Hans"}, {}, [&](bool answer) { ready = answer; });
    harness.recognizer->releaseIdle();
    harness.threads.resume();
    harness.executor->drainAfter(++harness.answers);
    EXPECT_EQ(ready, true);
    EXPECT_EQ(harness.recognizer->idleEngineCount(), 0u);

    // A capture opening again before it arrives wants it after all.
    harness.threads.hold();
    harness.recognizer->prepare({"en-US", "zh-Hans"}, {}, {});
    harness.recognizer->releaseIdle();
    EXPECT_TRUE(harness.prepare()) << "loading already";
    harness.threads.resume();
    harness.executor->drainAfter(++harness.answers);
    EXPECT_EQ(harness.recognizer->idleEngineCount(), 1u);

    // A capture closed (its preparation stopped) and opened again before the load it
    // booked has ended: that load brings nothing, so the new one books its own.
    harness.recognizer->releaseIdle();
    harness.threads.hold();
    std::stop_source closed;
    harness.recognizer->prepare({"en-US", "zh-Hans"}, closed.get_token(), {});
    closed.request_stop();
    harness.recognizer->releaseIdle();
    ready.reset();
    harness.recognizer->prepare({"en-US", "zh-Hans"}, {}, [&](bool answer) { ready = answer; });
    harness.threads.resume();
    harness.executor->drainAfter(harness.answers += 2);
    EXPECT_EQ(ready, true);
    EXPECT_EQ(harness.recognizer->idleEngineCount(), 1u) << "the reopened capture has its engine";

    // Nothing is let go that a recognition has at work, and it reads as before.
    EXPECT_THAT(harness.read(fixture()).value().transcript, ::testing::HasSubstr("Hello"));
}

TEST(TesseractTextRecognizer, ARecognitionStartedWhileEnginesLoadTakesThemAsTheyArrive) {
    Harness harness;
    std::optional<bool> ready;
    std::optional<PersistenceResult<ScreenshotOCRResult>> outcome;
    harness.recognizer->prepare({"en-US", "zh-Hans"}, {}, [&](bool answer) { ready = answer; });
    harness.recognizer->recognize(page(16), {"en-US", "zh-Hans"}, {},
                                  [&](PersistenceResult<ScreenshotOCRResult> result) { outcome.emplace(result); });
    harness.executor->drainAfter(2);
    EXPECT_EQ(ready, true);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_THAT(outcome->value().transcript, ::testing::HasSubstr("Clipboard history"));
    EXPECT_LE(harness.recognizer->idleEngineCount(), 4u);

    // Until the last of both has ended, nothing is let go.
    harness.scheduler->advance(TesseractTextRecognizer::idleReleaseSeconds);
    EXPECT_EQ(harness.recognizer->idleEngineCount(), 0u);
}

TEST(TesseractTextRecognizer, APreparationLoadsNothingAfterAStopOrWithoutLanguageData) {
    Harness stopped;
    std::stop_source stop;
    stop.request_stop();
    EXPECT_FALSE(stopped.prepare(stop.get_token()));
    EXPECT_EQ(stopped.recognizer->idleEngineCount(), 0u);
    EXPECT_THAT(stopped.read(fixture()).value().transcript, ::testing::HasSubstr("Hello"));

    const testing::TemporaryFolder empty;
    Harness unsupported(empty.path());
    EXPECT_FALSE(unsupported.prepare());
    EXPECT_EQ(unsupported.recognizer->idleEngineCount(), 0u);
}

// This process's engine processes and the copies made of them, ended or not.
std::vector<pid_t> engineProcesses() { return testing::descendantProcesses(::getpid(), "tavrilune_tess"); }

TEST(TesseractTextRecognizer, EachEngineIsAProcessOfItsOwnThatEndsWhenItIsLetGo) {
    Harness harness;
    harness.recognizer->supportedLanguages();
    EXPECT_THAT(engineProcesses(), ::testing::IsEmpty()) << "nothing starts before it is needed";

    EXPECT_TRUE(harness.prepare());
    EXPECT_EQ(engineProcesses().size(), 1u);
    EXPECT_THAT(harness.read(page(16)).value().transcript, ::testing::HasSubstr("Clipboard history"));
    const std::vector<pid_t> engines = engineProcesses();
    EXPECT_EQ(engines.size(), harness.recognizer->idleEngineCount());
    EXPECT_EQ(testing::childProcesses(::getpid(), "tavrilune_tess").size(), 1u)
        << "the engines the page needed beside the first were copied from it, not loaded";

    harness.recognizer->releaseIdle();
    harness.threads.joinAll();
    EXPECT_THAT(engineProcesses(), ::testing::IsEmpty());
    for (const pid_t engine : engines) {
        EXPECT_NE(::kill(engine, 0), 0) << "engine " << engine << " was left behind, ended or not";
    }
    // Nothing of the engine library was ever loaded here.
    EXPECT_THAT(mappedLibraries(), ::testing::Not(::testing::HasSubstr("libtesseract")));
}

TEST(TesseractTextRecognizer, AStopWhileAnEngineLoadsEndsItsProcessAtOnce) {
    // The stop lands the moment the process has started, in the middle of its load.
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THAT(
        [&] {
            tesseract_engine::startEngine(TAVRILUNE_TESSERACT_ENGINE, TesseractTextRecognizer::defaultDataPath,
                                          "chi_sim+eng", stop.get_token());
        },
        ::testing::ThrowsMessage<std::runtime_error>(::testing::HasSubstr("载入已停止")));
    EXPECT_THAT(engineProcesses(), ::testing::IsEmpty());
}

TEST(TesseractTextRecognizer, AnEngineWhoseProcessWasKilledWhileIdleIsReplacedForTheNextRecognition) {
    Harness harness(TesseractTextRecognizer::defaultDataPath, 1);
    ASSERT_TRUE(harness.prepare());
    const std::vector<pid_t> engines = engineProcesses();
    ASSERT_EQ(engines.size(), 1u);
    // Killed and ended (a kill returns before the process has gone).
    const int process = static_cast<int>(::syscall(SYS_pidfd_open, engines.front(), 0));
    ASSERT_GE(process, 0);
    ::kill(engines.front(), SIGKILL);
    pollfd ended{process, POLLIN, 0};
    ASSERT_EQ(::poll(&ended, 1, -1), 1);
    ::close(process);

    EXPECT_THAT(harness.read(fixture()).value().transcript, ::testing::HasSubstr("Hello"));
    const std::vector<pid_t> now = engineProcesses();
    ASSERT_EQ(now.size(), 1u) << "the killed one was waited for";
    EXPECT_NE(now.front(), engines.front());
}

TEST(TesseractTextRecognizer, AMissingEngineProgramFailsInTheUsersWords) {
    Harness harness;
    TesseractTextRecognizer::Dependencies dependencies;
    dependencies.enginePath = "/nonexistent/tavrilune_tesseract";
    dependencies.mainExecutor = harness.executor;
    dependencies.runDetached = harness.threads.runner({});
    dependencies.log = [](DiagnosticLogLevel, std::string_view) {};
    harness.recognizer = std::make_unique<TesseractTextRecognizer>(std::move(dependencies));

    const PersistenceResult<ScreenshotOCRResult> failed = harness.read(fixture());
    EXPECT_THAT([&] { failed.value(); }, ::testing::ThrowsMessage<std::runtime_error>(::testing::StartsWith(
                                             "无法载入文字识别组件（/nonexistent/tavrilune_tesseract")));
}

} // namespace
} // namespace tavrilune
