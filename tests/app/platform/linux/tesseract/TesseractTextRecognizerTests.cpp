#include "app/platform/linux/TesseractTextRecognizer.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/platform/fake/ManualScheduler.h"
#include "core/support/CancellationError.h"
#include "core/support/fake/ManualClock.h"
#include "tests/support/OffscreenWidgets.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitableExecutor.h"

namespace tavrilune {
namespace {

// Fonts need an application; the offscreen platform needs no display.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new testing::OffscreenWidgetsEnvironment); // gtest owns it

// Runs every job on a thread of its own and joins them all, jobs started by jobs too.
class ThreadRunner {
public:
    ~ThreadRunner() { joinAll(); }

    TesseractTextRecognizer::Runner runner(std::function<void()> onSubmit = {}) {
        return [this, onSubmit = std::move(onSubmit)](std::function<void()> job) {
            if (onSubmit) {
                onSubmit();
            }
            const std::lock_guard lock(mutex_);
            threads_.emplace_back(std::move(job));
        };
    }

    void joinAll() {
        for (;;) {
            std::vector<std::thread> threads;
            {
                const std::lock_guard lock(mutex_);
                threads.swap(threads_);
            }
            if (threads.empty()) {
                return;
            }
            for (std::thread& thread : threads) {
                thread.join();
            }
        }
    }

private:
    std::mutex mutex_;
    std::vector<std::thread> threads_;
};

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

struct Harness {
    explicit Harness(std::filesystem::path dataPath = TesseractTextRecognizer::defaultDataPath,
                     std::size_t maxEngines = 4, std::function<void()> onSubmit = {}) {
        TesseractTextRecognizer::Dependencies dependencies;
        dependencies.modulePath = TAVRILUNE_TESSERACT_MODULE;
        dependencies.dataPath = std::move(dataPath);
        dependencies.mainExecutor = executor;
        dependencies.scheduler = scheduler;
        dependencies.runDetached = threads.runner(std::move(onSubmit));
        dependencies.log = [this](DiagnosticLogLevel, std::string_view message) { logged.emplace_back(message); };
        dependencies.maxEngines = maxEngines;
        recognizer = std::make_unique<TesseractTextRecognizer>(std::move(dependencies));
    }
    ~Harness() {
        threads.joinAll();
        executor->runQueued();
    }

    // Recognises and waits for the one answer.
    PersistenceResult<ScreenshotOCRResult> read(const QImage& image,
                                                std::vector<std::string> locales = {"en-US", "zh-Hans"},
                                                std::stop_token stop = {}) {
        std::optional<PersistenceResult<ScreenshotOCRResult>> outcome;
        recognizer->recognize(
            image, std::move(locales), std::move(stop),
            [&](PersistenceResult<ScreenshotOCRResult> result) { outcome.emplace(std::move(result)); });
        executor->drainAfter(++answers);
        EXPECT_TRUE(outcome.has_value());
        return std::move(*outcome);
    }

    std::shared_ptr<testing::WaitableExecutor> executor = std::make_shared<testing::WaitableExecutor>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>(clock);
    ThreadRunner threads;
    std::vector<std::string> logged;
    std::unique_ptr<TesseractTextRecognizer> recognizer;
    std::size_t answers = 0;
};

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
        {{"en-US", "zh-Hans", "zh-CN"}, both, "eng+chi_sim"},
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
    EXPECT_THAT(harness.logged, ::testing::Contains(::testing::HasSubstr("languages=eng+chi_sim ")));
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

// Runs in a process of its own, so that no other test has loaded the engine yet; leaves
// by _exit, since the Qt application outlives the code that checks.
void loadsTheEngineOnlyForTheFirstRecognition() {
    if (mappedLibraries().find("libtesseract") != std::string::npos) {
        _exit(2);
    }
    {
        Harness harness;
        harness.recognizer->supportedLanguages();
        if (mappedLibraries().find("libtesseract") != std::string::npos) {
            _exit(3);
        }
        if (harness.read(fixture()).value().transcript.empty()) {
            _exit(4);
        }
    }
    if (mappedLibraries().find("libtesseract") == std::string::npos) {
        _exit(5);
    }
    _exit(0);
}

TEST(TesseractTextRecognizerDeathTest, LoadsTheEngineOnFirstUse) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(loadsTheEngineOnlyForTheFirstRecognition(), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace tavrilune
