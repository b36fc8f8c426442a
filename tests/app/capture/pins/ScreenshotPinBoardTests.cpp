#include "app/capture/pins/ScreenshotPinBoard.h"

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/platform/fake/FakePanelWindowSystem.h"
#include "tests/app/capture/pins/FakePinWindows.h"
#include "tests/app/panels/framework/PanelTestSupport.h"

namespace tavrilune {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One application for the whole program on the offscreen platform: pins are widgets and
// the board watches the application's keys.
class OffscreenApplication final : public ::testing::Environment {
public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_SCALE_FACTOR", "1");
        application_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override { application_.reset(); }

private:
    int argc_ = 1;
    char name_[24] = "app_capture_pins_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};
const auto* const kApplication = ::testing::AddGlobalTestEnvironment(new OffscreenApplication);

constexpr std::int64_t kMiB = 1 << 20;

QImage imageOf(int width, int height) { return QImage(width, height, QImage::Format_ARGB32_Premultiplied); }

class ScreenshotPinBoardTest : public ::testing::Test {
protected:
    ScreenshotPinBoardTest() {
        desktop->screenList = {PanelScreen{1, {0, 0, 1440, 900}, {0, 0, 1440, 875}, 1},
                               PanelScreen{2, {1440, 0, 1920, 1080}, {1440, 0, 1920, 1040}, 2}};
    }

    // A small pin in the middle of the first screen.
    bool pinSmall() { return board.pin(imageOf(4, 4), QSizeF(50, 50), PanelPoint{700, 450}, std::nullopt); }

    std::vector<int> levels() {
        std::vector<int> result;
        for (const PinWindow* window : board.pins()) {
            result.push_back(*board.level(*window));
        }
        return result;
    }

    std::shared_ptr<test::FakePanelDesktop> desktop = std::make_shared<test::FakePanelDesktop>();
    std::shared_ptr<FakePanelWindowSystem> windowSystem = std::make_shared<FakePanelWindowSystem>();
    testing::FakePinWindows windows;
    ScreenshotPinBoard board{{desktop, windowSystem, windows.factory()}};
};

TEST_F(ScreenshotPinBoardTest, APinIsAtLeastFortyPointsAndCentredOnItsAnchorInsideTheVisibleFrame) {
    struct Case {
        const char* name;
        QSizeF displaySize;
        PanelPoint anchor;
        QSizeF contentSize;
        PanelPoint origin;
    };
    const Case cases[] = {
        {"thin", QSizeF(10, 300), {700, 450}, QSizeF(40, 300), {680, 300}},
        {"empty", QSizeF(0, 0), {700, 450}, QSizeF(40, 40), {680, 430}},
        {"past the corner of the second screen", QSizeF(100, 60), {3350, 1070}, QSizeF(100, 60), {3260, 980}},
        {"larger than the screen lines up right and top",
         QSizeF(1600, 1000),
         {700, 450},
         QSizeF(1600, 1000),
         {-160, -125}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(board.pin(imageOf(4, 4), c.displaySize, c.anchor, std::nullopt));
        const PinWindow::Content& content = windows[static_cast<int>(windows.count())].content;
        EXPECT_EQ(content.contentSize, c.contentSize);
        EXPECT_EQ(content.origin, c.origin);
    }
}

TEST_F(ScreenshotPinBoardTest, ThePictureKeepsThePixelsItsScreenNeedsAndIsChargedForThem) {
    struct Case {
        const char* name;
        QSize pixels;
        QSizeF displaySize;
        PanelPoint anchor;
        std::optional<PanelScreen> preferred;
        QSize prepared;
        std::int64_t cost;
    };
    const PanelScreen scaled{7, {0, 0, 1440, 900}, {0, 0, 1440, 875}, 2};
    const Case cases[] = {
        {"on a scale 2 screen", QSize(4000, 3000), QSizeF(400, 300), {0, 0}, scaled, QSize(800, 600), 1'920'000},
        {"under the anchor, scale 2",
         QSize(4000, 3000),
         QSizeF(400, 300),
         {2000, 500},
         std::nullopt,
         QSize(800, 600),
         1'920'000},
        {"outside every screen takes the main one",
         QSize(4000, 3000),
         QSizeF(400, 300),
         {-900, 500},
         std::nullopt,
         QSize(400, 300),
         480'000},
        {"already small enough stays",
         QSize(300, 200),
         QSizeF(400, 300),
         {700, 450},
         std::nullopt,
         QSize(300, 200),
         240'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t before = board.totalImageCost();
        ASSERT_TRUE(board.pin(imageOf(c.pixels.width(), c.pixels.height()), c.displaySize, c.anchor, c.preferred));
        EXPECT_EQ(windows[static_cast<int>(windows.count())].content.image.size(), c.prepared);
        EXPECT_EQ(board.totalImageCost() - before, c.cost);
    }

    desktop->screenList.clear();
    ASSERT_TRUE(board.pin(imageOf(4000, 3000), QSizeF(400, 300), {-900, 500}, std::nullopt));
    EXPECT_EQ(windows[static_cast<int>(windows.count())].content.image.size(), QSize(800, 600))
        << "without a screen the scale is 2";
    EXPECT_EQ(windows[static_cast<int>(windows.count())].content.origin, (PanelPoint{-1100, 350}))
        << "and the corner is not held anywhere";
}

TEST_F(ScreenshotPinBoardTest, TheThirteenthPinIsRefusedUntilOneCloses) {
    for (int index = 0; index < 12; ++index) {
        ASSERT_TRUE(pinSmall());
    }
    windows.takeCalls();
    EXPECT_FALSE(board.pin(imageOf(1, 1), QSizeF(1, 1), PanelPoint{700, 450}, std::nullopt));
    EXPECT_EQ(windows.count(), 12u);
    EXPECT_THAT(windows.takeCalls(), IsEmpty());

    windows.requestClose(5);
    EXPECT_TRUE(pinSmall());
    EXPECT_EQ(board.pins().size(), 12u);
}

TEST_F(ScreenshotPinBoardTest, TheBudgetAdmitsExactlyTwoHundredFiftySixMebibytes) {
    // 8192 × 6400 pixels: 200 MiB, pinned at a size that keeps them all.
    ASSERT_TRUE(board.pin(imageOf(8192, 6400), QSizeF(8192, 6400), PanelPoint{700, 450}, desktop->screenList[0]));
    ASSERT_EQ(board.totalImageCost(), 200 * kMiB);

    // 56 MiB and four bytes: one pixel too many.
    EXPECT_FALSE(
        board.pin(imageOf(14'680'065, 1), QSizeF(14'680'065, 1), PanelPoint{700, 450}, desktop->screenList[0]));
    EXPECT_EQ(board.totalImageCost(), 200 * kMiB);
    EXPECT_EQ(board.pins().size(), 1u);

    EXPECT_TRUE(board.pin(imageOf(4096, 3584), QSizeF(4096, 3584), PanelPoint{700, 450}, desktop->screenList[0]));
    EXPECT_EQ(board.totalImageCost(), 256 * kMiB);
}

TEST_F(ScreenshotPinBoardTest, PinsStackInTheBoardsOrderTheTouchedOneOnTop) {
    ASSERT_TRUE(pinSmall());
    ASSERT_TRUE(pinSmall());
    EXPECT_THAT(windows.takeCalls(), ElementsAre("show 1", "raise 1", "show 2", "raise 1", "raise 2"));

    windows.press(1);
    EXPECT_THAT(windows.takeCalls(), ElementsAre("raise 2", "raise 1"));
    EXPECT_EQ(board.level(*board.pins()[0]), 1020);
    EXPECT_EQ(board.pins()[0]->nativeWindow(), 2u);
    EXPECT_THAT(levels(), ElementsAre(1020, 1021));

    ASSERT_TRUE(pinSmall());
    windows.takeCalls();
    windows.requestClose(1);
    EXPECT_THAT(windows.takeCalls(), ElementsAre("close 1", "raise 2", "raise 3"));
    EXPECT_THAT(levels(), ElementsAre(1020, 1021));
    EXPECT_EQ(board.pins()[1]->nativeWindow(), 3u);
    EXPECT_TRUE(windows[1].released);
}

TEST_F(ScreenshotPinBoardTest, ClosingTheLastPinLeavesNothingBehind) {
    ASSERT_TRUE(pinSmall());
    ASSERT_TRUE(pinSmall());
    EXPECT_TRUE(board.hasPins());
    EXPECT_TRUE(board.watchesEscape());

    windows.requestClose(2);
    EXPECT_TRUE(board.watchesEscape());
    windows.requestClose(1);
    EXPECT_EQ(board.totalImageCost(), 0);
    EXPECT_FALSE(board.watchesEscape());
    EXPECT_FALSE(board.hasPins());
}

TEST_F(ScreenshotPinBoardTest, RemovingAWindowTheBoardDoesNotHoldClosesItAndChargesNothingBack) {
    ASSERT_TRUE(pinSmall());
    const std::int64_t total = board.totalImageCost();
    std::unique_ptr<PinWindow> stranger = windows.stranger();
    windows.takeCalls();

    board.remove(*stranger);
    EXPECT_THAT(windows.takeCalls(), ElementsAre("close 99", "raise 1"));
    EXPECT_EQ(board.totalImageCost(), total);
    EXPECT_TRUE(board.hasPins());
}

TEST_F(ScreenshotPinBoardTest, WhileTheOverlayIsMappedEveryPinIsItsTransient) {
    ASSERT_TRUE(pinSmall());
    ASSERT_TRUE(pinSmall());
    windows.takeCalls();

    board.overlayMapped(500);
    using Write = std::pair<PanelWindowSystem::NativeWindow, std::optional<PanelWindowSystem::NativeWindow>>;
    EXPECT_THAT(windowSystem->transientWrites, ElementsAre(Write{1, 500}, Write{2, 500}));
    EXPECT_THAT(windows.takeCalls(), ElementsAre("raise 1", "raise 2"));

    ASSERT_TRUE(pinSmall());
    EXPECT_EQ(windowSystem->transientWrites.back(), (Write{3, 500}));
    EXPECT_THAT(windows.takeCalls(), ElementsAre("show 3", "raise 1", "raise 2", "raise 3"));

    windowSystem->transientWrites.clear();
    board.overlayUnmapped();
    EXPECT_THAT(windowSystem->transientWrites,
                ElementsAre(Write{1, std::nullopt}, Write{2, std::nullopt}, Write{3, std::nullopt}));
    EXPECT_THAT(windows.takeCalls(), ElementsAre("raise 1", "raise 2", "raise 3"));

    windowSystem->transientWrites.clear();
    board.overlayUnmapped();
    ASSERT_TRUE(pinSmall());
    EXPECT_THAT(windowSystem->transientWrites, IsEmpty());
}

// Escape delivered to the window, through the application's event filters.
void pressEscape(QWindow& window) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &press);
}

bool focus(QWindow& window) {
    window.show();
    window.requestActivate();
    QCoreApplication::processEvents();
    return QGuiApplication::focusWindow() == &window;
}

// Records the keys that reach it.
class KeyWindow final : public QWindow {
public:
    int escapes = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override { escapes += event->key() == Qt::Key_Escape ? 1 : 0; }
};

TEST_F(ScreenshotPinBoardTest, EscapeClosesOnlyThePinThatHoldsTheKeyboard) {
    windows.withToolkitWindows = true;
    ASSERT_TRUE(pinSmall());
    ASSERT_TRUE(pinSmall());
    KeyWindow other;

    ASSERT_TRUE(focus(other));
    pressEscape(other);
    EXPECT_EQ(other.escapes, 1);
    EXPECT_EQ(board.pins().size(), 2u);

    ASSERT_TRUE(focus(*windows[1].window));
    pressEscape(*windows[1].window);
    EXPECT_TRUE(windows[1].closed);
    EXPECT_FALSE(windows[2].closed);
    EXPECT_EQ(board.pins().size(), 1u);

    ASSERT_TRUE(focus(*windows[2].window));
    pressEscape(*windows[2].window);
    EXPECT_TRUE(windows[2].closed);
    EXPECT_FALSE(board.watchesEscape());
}

} // namespace
} // namespace tavrilune
