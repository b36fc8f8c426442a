// Text recognition in the real program: a window of two lines on the screen, the
// text-recognition screenshot over it, and the words selected on the picture itself.

#include <algorithm>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include "tests/x11/Xdotool.h"
#include "tests/x11/e2e/ProgramTestSupport.h"
#include "tests/x11/e2e/TwoLineWindow.h"

namespace tavrilune {
namespace {

using testing::commandOutput;
using testing::processEventsUntil;
using testing::TwoLineWindow;
using testing::xdotool;

QString clipboardText() { return commandOutput("xclip", {"-selection", "clipboard", "-o"}); }

class LiveTextTest : public testing::LaunchedProgramTest {};

TEST_F(LiveTextTest, ADragFromTheFirstGlyphToTheMiddleOfTheLastCopiesBothLinesWholeWithCtrlC) {
    auto program = launch();
    ASSERT_TRUE(waitForLaunchLines());
    TwoLineWindow window;
    window.show();
    ASSERT_TRUE(processEventsUntil([&] { return window.isExposed(); }));
    const QRect frame = window.geometry();
    ASSERT_TRUE(processEventsUntil([&] {
        const QImage shown = QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), 4, 4).toImage();
        return shown.pixelColor(1, 1) == Qt::white;
    }));

    // The text-recognition screenshot of the window's inside; it reads as soon as the
    // region is chosen.
    ASSERT_TRUE(testing::startCapture(frame.right() + 40, frame.bottom() + 40, QStringLiteral("alt+o")));
    const QRect region = frame.adjusted(4, 4, -4, -4);
    ASSERT_NO_FATAL_FAILURE(
        xdotool({"mousemove", QString::number(region.x()), QString::number(region.y()), "mousedown", "1", "mousemove",
                 QString::number(region.center().x()), QString::number(region.center().y()), "mousemove",
                 QString::number(region.right() + 1), QString::number(region.bottom() + 1), "mouseup", "1"}));
    const auto screenshotLines = [&] {
        std::vector<std::string> lines = home.logLines();
        std::erase_if(lines, [](const std::string& line) { return !line.starts_with("screenshot "); });
        return lines;
    };
    ASSERT_TRUE(processEventsUntil(
        [&] {
            const auto lines = screenshotLines();
            return std::find(lines.begin(), lines.end(), "screenshot ocr finished lines=2") != lines.end();
        },
        60000))
        << "the two lines were never read: " << ::testing::PrintToString(screenshotLines());

    // From the first glyph's left edge to the middle of the last glyph. Ctrl+C waits for
    // the shading to reach the last glyph, as a hand waits to see it: a window manager
    // that holds the pointer until it has looked at a click lets keys pressed meanwhile
    // through first.
    const auto [firstLeft, firstRight] = window.columns(0, 0);
    const auto [lastLeft, lastRight] = window.columns(1, TwoLineWindow::lines[1].size() - 1);
    const auto lastGlyph = [&] {
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, int(lastLeft), window.middle(1) - 8, int(lastRight - lastLeft), 16)
            .toImage();
    };
    const QImage unshaded = lastGlyph();
    ASSERT_NO_FATAL_FAILURE(
        xdotool({"mousemove", QString::number(int(firstLeft) + 2), QString::number(window.middle(0)), "mousedown", "1",
                 "mousemove", QString::number(int(lastLeft)), QString::number(window.middle(1)), "mousemove",
                 QString::number(int((lastLeft + lastRight) / 2)), QString::number(window.middle(1)), "mouseup", "1"}));
    ASSERT_TRUE(processEventsUntil([&] { return lastGlyph() != unshaded; })) << "the drag shaded nothing";
    ASSERT_NO_FATAL_FAILURE(xdotool({"key", "ctrl+c"}));
    EXPECT_TRUE(processEventsUntil([] {
        return clipboardText() == QStringLiteral("Quarterly report 2026\n截图文字识别测试");
    })) << "copied: "
        << clipboardText().toStdString() << "\n"
        << ::testing::PrintToString(home.logLines()) << "\n"
        << testing::shownWindows(*program);

    ASSERT_NO_FATAL_FAILURE(xdotool({"key", "Escape"}));
    endWithSignal(*program);
}

} // namespace
} // namespace tavrilune
