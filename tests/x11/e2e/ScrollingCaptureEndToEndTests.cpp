// A long capture of the real program over scrolling_page_window: the overlay steps aside
// for the ring, the HUD and the stitch preview while the wheel scrolls the page, and the
// stitched image comes back into the overlay.

#include <optional>
#include <string>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QScreen>

#include <gtest/gtest.h>

#include "core/capture/ScreenshotStyle.h"
#include "core/capture/ScreenshotToolbarLayout.h"
#include "tests/support/TestRenders.h"
#include "tests/x11/ClipboardPeer.h"
#include "tests/x11/Xdotool.h"
#include "tests/x11/e2e/ProgramTestSupport.h"
#include "tests/x11/e2e/RunningProgram.h"

namespace tavrilune {
namespace {

using testing::commandOutput;
using testing::keepRender;
using testing::PeerProcess;
using testing::processEventsUntil;
using testing::visibleOverlays;
using testing::visibleWindowNamed;
using testing::windowGeometry;

constexpr int kViewportHeight = 480;
constexpr int kPageHeight = 6000;
constexpr int kNotch = 60;
const QString kHUD = QStringLiteral("Tavrilune 长截图");
const QString kPreview = QStringLiteral("Tavrilune 拼接预览");
const QString kRing = QStringLiteral("Tavrilune 录屏区域");

using testing::xdotool;

QRect geometryOf(const QString& window) {
    const auto geometry = windowGeometry(window);
    return geometry ? QRect(geometry->x, geometry->y, geometry->width, geometry->height) : QRect();
}

// The centre of the toolbar's button whose left edge lies `offsetFromCopy` right of the
// copy button's, found on the screen: the copy button is the one drawn selected, so on its row
// its background differs from the gap beside it, and nowhere else for as long.
std::optional<QPoint> toolbarButton(const QRect& selection, int offsetFromCopy) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    namespace layout = ScreenshotToolbarLayout;
    const double width = layout::width(screen.width(), selection.width());
    const double centreX = layout::centerX(screen.width(), selection.center().x() + 0.5, width);
    // The row of 16 square buttons of 28 and 2 dividers, 5 apart, centred; copy is the
    // 15th button, after both dividers.
    constexpr int kButton = 28;
    constexpr int kSpacing = 5;
    const int rowWidth = 16 * kButton + 2 + 16 * kSpacing;
    const int copyLeft = static_cast<int>(centreX) - rowWidth / 2 + 14 * kButton + 2 + 16 * kSpacing;
    const double centreY = layout::centerY(screen.height(), selection.bottom() + 1, ScreenshotStyle{}.contentPadding);
    const QImage root = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    int best = 0;
    int bestTop = 0;
    int run = 0;
    for (int y = selection.bottom() + 1; y < std::min<int>(screen.height(), static_cast<int>(centreY) + 120); ++y) {
        run = root.pixel(copyLeft + 4, y) != root.pixel(copyLeft - 3, y) ? run + 1 : 0;
        if (run > best) {
            best = run;
            bestTop = y - run + 1;
        }
    }
    if (best < 16) {
        return std::nullopt;
    }
    return QPoint(copyLeft + offsetFromCopy + kButton / 2, bestTop + best / 2);
}

class ScrollingCaptureTest : public testing::LaunchedProgramTest {};

TEST_F(ScrollingCaptureTest, TheLongCaptureButtonScrollsThePageIntoALongImageAndTheChromeStaysOffTheSelection) {
    auto program = launch();
    ASSERT_TRUE(waitForLaunchLines());
    PeerProcess page(TAVRILUNE_SCROLLING_PAGE_WINDOW,
                     {"--seed", "62", "--viewport-height", QString::number(kViewportHeight), "--managed"});
    int barHeight = 0;
    ASSERT_TRUE(processEventsUntil([&] {
        for (const QString& line : page.lines()) {
            if (line.startsWith("ready ")) {
                barHeight = line.section(' ', 2, 2).toInt();
            }
        }
        return barHeight > 0 || page.hasExited();
    }));
    ASSERT_GT(barHeight, 0);
    ASSERT_TRUE(processEventsUntil([] { return !visibleWindowNamed("scrolling_page_window").isEmpty(); }));
    ASSERT_EQ(geometryOf(visibleWindowNamed("scrolling_page_window")).topLeft(), QPoint(0, 0));
    // The page's viewport and its status bar, the whole helper at the root's corner.
    const QRect selection(0, 0, 800, kViewportHeight + barHeight);

    xdotool({"mousemove", "1200", "700", "key", "alt+s"});
    ASSERT_TRUE(processEventsUntil([] { return !visibleOverlays().isEmpty(); })) << program->standardError();
    const QString overlay = visibleOverlays().front();
    ASSERT_TRUE(processEventsUntil([&] { return commandOutput("xdotool", {"getactivewindow"}) == overlay; }));
    xdotool({"mousemove", "0", "0", "mousedown", "1", "mousemove", "400", "260", "mousemove",
             QString::number(selection.right() + 1), QString::number(selection.bottom() + 1), "mouseup", "1"});
    std::optional<QPoint> longCapture;
    // The toolbar's copy button sits three places right of the long-capture button.
    const bool found =
        processEventsUntil([&] { return (longCapture = toolbarButton(selection, -3 * (28 + 5))).has_value(); });
    keepRender(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), QStringLiteral("scrolling-e2e-annotating"));
    ASSERT_TRUE(found) << program->standardError();
    xdotool({"mousemove", QString::number(longCapture->x()), QString::number(longCapture->y()), "click", "1"});

    // The overlay is unmapped; the ring, the HUD and the preview keep off the selection,
    // and the HUD holds the keyboard.
    ASSERT_TRUE(processEventsUntil([&] { return !visibleWindowNamed(kHUD).isEmpty(); })) << program->standardError();
    EXPECT_TRUE(visibleOverlays().isEmpty());
    const QString hud = visibleWindowNamed(kHUD);
    EXPECT_TRUE(processEventsUntil([&] { return commandOutput("xdotool", {"getactivewindow"}) == hud; }));
    ASSERT_TRUE(processEventsUntil([&] { return !visibleWindowNamed(kPreview).isEmpty(); }));
    const QRect grown = selection.adjusted(-3, -3, 3, 3);
    for (const QString& title : {kHUD, kPreview}) {
        const QRect frame = geometryOf(visibleWindowNamed(title));
        EXPECT_FALSE(frame.isEmpty()) << title.toStdString();
        EXPECT_FALSE(frame.intersects(grown)) << title.toStdString();
    }
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(geometryOf(visibleWindowNamed(kRing)).intersected(screen), grown.intersected(screen));
    keepRender(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), QStringLiteral("scrolling-e2e-capturing"));

    // Notch by notch to the page's end, paced as a hand turns a wheel.
    const int notches = (kPageHeight - kViewportHeight) / kNotch + 2;
    xdotool({"mousemove", "400", "200", "click", "--repeat", QString::number(notches), "--delay", "80", "5"});
    xdotool({"key", "Return"});

    ASSERT_TRUE(processEventsUntil([] { return !visibleOverlays().isEmpty(); }, 30000)) << program->standardError();
    std::optional<QSize> longImage;
    ASSERT_TRUE(processEventsUntil([&] {
        for (const std::string& line : home.logLines()) {
            const std::string prefix = "screenshot capture longImage size=";
            if (line.starts_with(prefix)) {
                const QStringList size =
                    QString::fromStdString(line.substr(prefix.size())).section(' ', 0, 0).split('x');
                longImage = QSize(size.value(0).toInt(), size.value(1).toInt());
            }
        }
        return longImage.has_value();
    }));
    EXPECT_EQ(longImage->width(), selection.width());
    EXPECT_GT(longImage->height(), 2 * selection.height());
    EXPECT_TRUE(processEventsUntil([&] { return commandOutput("xdotool", {"getactivewindow"}) == overlay; }));
    for (const QString& title : {kHUD, kPreview, kRing}) {
        EXPECT_TRUE(processEventsUntil([&] { return visibleWindowNamed(title).isEmpty(); })) << title.toStdString();
    }
    // The long image is shown at the screen's centre, where only the black root was.
    QImage shown;
    EXPECT_TRUE(processEventsUntil([&] {
        shown = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return shown.pixelColor(screen.center()) != QColor(Qt::black);
    }));
    keepRender(shown, QStringLiteral("scrolling-e2e-long-image"));

    xdotool({"key", "Escape"});
    EXPECT_TRUE(processEventsUntil([] { return visibleOverlays().isEmpty(); }));
    endWithSignal(*program);
}

} // namespace
} // namespace tavrilune
