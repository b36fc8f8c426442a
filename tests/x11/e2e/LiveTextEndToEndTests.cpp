// Text recognition in the real program: a window of two lines on the screen, the
// text-recognition screenshot over it, and the words selected on the picture itself.

#include <algorithm>
#include <string>
#include <vector>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QTextLayout>

#include <gtest/gtest.h>

#include "tests/x11/Xdotool.h"
#include "tests/x11/e2e/ProgramTestSupport.h"

namespace tavrilune {
namespace {

using testing::commandOutput;
using testing::processEventsUntil;
using testing::xdotool;

// Black text on white in a frameless window: two lines in 28 px Noto Sans CJK, with the
// columns of their characters on the screen once the window is where the window manager
// put it.
class TwoLineWindow final : public QRasterWindow {
public:
    static constexpr QRect requested{200, 160, 460, 130};
    static constexpr int left = 24;
    static constexpr int baselines[2] = {50, 100};
    inline static const QString lines[2] = {QStringLiteral("Quarterly report 2026"),
                                            QStringLiteral("截图文字识别测试")};

    TwoLineWindow() {
        setFlags(Qt::Window | Qt::FramelessWindowHint);
        setGeometry(requested);
    }

    static QFont font() {
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        font.setPixelSize(28);
        return font;
    }

    // The columns (root pixels) of character `index` of line `line`.
    std::pair<double, double> columns(int line, int index) const {
        QTextLayout layout(lines[line], font());
        layout.beginLayout();
        const QTextLine laid = layout.createLine();
        layout.endLayout();
        return {x() + left + laid.cursorToX(index), x() + left + laid.cursorToX(index + 1)};
    }
    // The middle row (root pixels) of line `line`.
    int middle(int line) const { return y() + baselines[line] - 10; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(), size()), Qt::white);
        painter.setPen(Qt::black);
        painter.setFont(font());
        for (int line = 0; line < 2; ++line) {
            painter.drawText(left, baselines[line], lines[line]);
        }
    }
};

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

    // From the first glyph's left edge to the middle of the last glyph.
    const auto [firstLeft, firstRight] = window.columns(0, 0);
    const auto [lastLeft, lastRight] = window.columns(1, TwoLineWindow::lines[1].size() - 1);
    ASSERT_NO_FATAL_FAILURE(
        xdotool({"mousemove", QString::number(int(firstLeft) + 2), QString::number(window.middle(0)), "mousedown", "1",
                 "mousemove", QString::number(int(lastLeft)), QString::number(window.middle(1)), "mousemove",
                 QString::number(int((lastLeft + lastRight) / 2)), QString::number(window.middle(1)), "mouseup", "1",
                 "key", "ctrl+c"}));
    EXPECT_TRUE(processEventsUntil([] {
        return clipboardText() == QStringLiteral("Quarterly report 2026\n截图文字识别测试");
    })) << "copied: "
        << clipboardText().toStdString();

    ASSERT_NO_FATAL_FAILURE(xdotool({"key", "Escape"}));
    endWithSignal(*program);
}

} // namespace
} // namespace tavrilune
