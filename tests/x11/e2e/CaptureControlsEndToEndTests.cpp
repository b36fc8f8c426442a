// Every control of the capture's views clicked in the real program, each on a capture of
// its own: the toolbar's two rows, the text recognition panel, the record settings
// popover, the scrolling capture's HUD and a pin. No click may take the program down, and
// after them all a copy still becomes a record and the screenshot key still opens the
// overlay.

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <QProcess>
#include <QRect>
#include <QStringList>

#include <gtest/gtest.h>

#include "tests/x11/Xdotool.h"
#include "tests/x11/e2e/ProgramTestSupport.h"
#include "tests/x11/e2e/RunningProgram.h"
#include "tests/x11/e2e/TwoLineWindow.h"

namespace tavrilune::capturecontrols {
namespace {

using testing::clickAt;
using testing::processEventsUntil;
using testing::RunningProgram;
using testing::TwoLineWindow;
using testing::xdotool;

const QString kOverlay = QStringLiteral("Tavrilune 截图");
const QString kRecordSettings = QStringLiteral("Tavrilune 录制设置");
const QString kScrollingHUD = QStringLiteral("Tavrilune 长截图");
const QString kPin = QStringLiteral("Tavrilune 贴图");
// The windows of a capture under way, dialogs included; a pin outlives its capture.
const QStringList kCaptureWindows = {kOverlay,
                                     kRecordSettings,
                                     kScrollingHUD,
                                     QStringLiteral("Tavrilune 录屏"),
                                     QStringLiteral("Tavrilune 录屏区域"),
                                     QStringLiteral("Tavrilune 倒计时"),
                                     QStringLiteral("Tavrilune 拼接预览"),
                                     QStringLiteral("将截图保存为 PNG"),
                                     QStringLiteral("保存录屏")};

// The region every capture takes: the text window's inside, so that text recognition
// has words to read.
constexpr QRect kRegion = TwoLineWindow::requested.adjusted(4, 4, -4, -4);

struct Control {
    QString window;
    // The object names of its named ancestors, outermost first.
    QString path;
    QString name;
    QRect rect;
};

// What the program shows once it has handled every event sent before the question.
struct Shown {
    QStringList windows;
    std::vector<Control> controls;

    bool showsAnyOf(const QStringList& titles) const {
        return std::any_of(titles.begin(), titles.end(), [&](const QString& title) { return windows.contains(title); });
    }
};

Shown askShown(RunningProgram& program) {
    const qsizetype from = program.lines().size();
    program.request(QStringLiteral("controls"));
    Shown shown;
    if (!processEventsUntil([&] {
            return program.lines().indexOf(QStringLiteral("end controls"), from) >= 0 || !program.isRunning();
        })) {
        ADD_FAILURE() << "the program never answered";
        return shown;
    }
    const QStringList& lines = program.lines();
    for (qsizetype index = from; index < lines.size() && lines[index] != QStringLiteral("end controls"); ++index) {
        const QStringList fields = lines[index].split('\t');
        if (fields.size() == 2 && fields[0] == QStringLiteral("window")) {
            shown.windows.append(fields[1]);
        } else if (fields.size() == 5 && fields[0] == QStringLiteral("control")) {
            const QStringList box = fields[4].split(' ');
            shown.controls.push_back({fields[1], fields[2], fields[3],
                                      QRect(box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt())});
        }
    }
    return shown;
}

// One of the views whose controls are clicked: which of the shown controls are its own,
// and how a fresh capture gets to it.
struct View {
    const char* name;
    std::function<bool(const Control&)> owns;
    std::function<void(RunningProgram&)> open;
};

// A control is told from the others of its view by its window, its name and which of the
// controls of that name it is, in the order they are shown: the colour swatches of every
// tool's options are then clicked once, not once for each tool.
std::vector<std::pair<std::string, Control>> keyed(const std::vector<Control>& controls, const View& view) {
    std::vector<std::pair<std::string, Control>> result;
    std::map<std::string, int> seen;
    for (const Control& control : controls) {
        if (!view.owns(control)) {
            continue;
        }
        const std::string base = (control.window + '|' + control.name).toStdString();
        result.emplace_back(base + '#' + std::to_string(seen[base]++), control);
    }
    return result;
}

class CaptureControlsTest : public testing::LaunchedProgramTest {
protected:
    // The controls of `view` once they show.
    std::vector<Control> waitForView(RunningProgram& program, const View& view) {
        std::vector<Control> owned;
        EXPECT_TRUE(processEventsUntil([&] {
            owned.clear();
            for (const Control& control : askShown(program).controls) {
                if (view.owns(control)) {
                    owned.push_back(control);
                }
            }
            return !owned.empty() || !program.isRunning();
        })) << view.name
            << " never showed";
        return owned;
    }

    // A capture of `region` with its toolbar shown.
    void selectRegion(RunningProgram& program, const QRect& region = kRegion) {
        ASSERT_TRUE(testing::startCapture(1100, 700)) << program.standardError();
        ASSERT_NO_FATAL_FAILURE(xdotool(
            {"mousemove", QString::number(region.x()), QString::number(region.y()), "mousedown", "1", "mousemove",
             QString::number(region.center().x()), QString::number(region.center().y()), "mousemove",
             QString::number(region.right() + 1), QString::number(region.bottom() + 1), "mouseup", "1"}));
        (void)waitForView(program, toolbar);
    }

    // A capture pinned, the pointer over the pin.
    void pinRegion(RunningProgram& program) {
        ASSERT_NO_FATAL_FAILURE(selectRegion(program));
        ASSERT_NO_FATAL_FAILURE(xdotool({"key", "ctrl+p"}));
        ASSERT_TRUE(processEventsUntil([&] { return askShown(program).windows.contains(kPin); }));
        ASSERT_NO_FATAL_FAILURE(xdotool({"mousemove", QString::number(kPinPoint.x()), QString::number(kPinPoint.y())}));
    }

    // A point of the pinned region's picture.
    static constexpr QPoint kPinPoint{kRegion.x() + 20, kRegion.y() + 20};

    // Clicks the toolbar button named `name`.
    void clickToolbar(RunningProgram& program, const QString& name) {
        for (const Control& control : waitForView(program, toolbar)) {
            if (control.name == name) {
                clickAt(control.rect.center());
                return;
            }
        }
        ADD_FAILURE() << "no toolbar button " << name.toStdString();
    }

    // Escape until no window of a capture shows: the innermost open element goes first,
    // then the capture. Pins are closed by their own Escape.
    void endCapture(RunningProgram& program) {
        for (int presses = 0; presses < 12 && askShown(program).showsAnyOf(kCaptureWindows); ++presses) {
            // A dialog takes the keyboard a moment after it shows.
            (void)processEventsUntil([] { return kCaptureWindows.contains(activeWindowName()); });
            ASSERT_NO_FATAL_FAILURE(xdotool({"key", "Escape"}));
        }
        ASSERT_FALSE(askShown(program).showsAnyOf(kCaptureWindows)) << "the capture never ended";
        for (int presses = 0; presses < 12 && askShown(program).windows.contains(kPin); ++presses) {
            const auto frame = testing::windowGeometry(testing::visibleWindowNamed(kPin));
            ASSERT_TRUE(frame.has_value());
            clickAt(frame->x + frame->width / 2, frame->y + frame->height / 2);
            ASSERT_NO_FATAL_FAILURE(xdotool({"key", "Escape"}));
        }
    }

    static QString activeWindowName() {
        return testing::commandOutput(QStringLiteral("xdotool"), {"getactivewindow", "getwindowname"});
    }

    // Clicks each control of `view` once, each on a capture of its own that has just
    // opened the view, until no control of it is left that has not been clicked; controls
    // that show only after another's click (the options of another tool) come in turn.
    void clickEveryControl(RunningProgram& program, const View& view) {
        SCOPED_TRACE(view.name);
        std::set<std::string> clicked;
        for (int round = 0; round < 80; ++round) {
            ASSERT_NO_FATAL_FAILURE(view.open(program));
            const std::vector<Control> shown = waitForView(program, view);
            const auto keys = keyed(shown, view);
            const auto next = std::find_if(keys.begin(), keys.end(),
                                           [&](const auto& entry) { return !clicked.contains(entry.first); });
            if (next == keys.end()) {
                ASSERT_NO_FATAL_FAILURE(endCapture(program));
                EXPECT_FALSE(clicked.empty());
                return;
            }
            SCOPED_TRACE(next->first);
            clicked.insert(next->first);
            clickAt(next->second.rect.center());
            // Whatever the click started has run by the time the program answers.
            (void)askShown(program);
            ASSERT_TRUE(program.isRunning()) << "clicking " << next->first << " ended the program:\n"
                                             << program.standardError();
            ASSERT_NO_FATAL_FAILURE(endCapture(program));
        }
        ADD_FAILURE() << "more controls than rounds";
    }

    static bool inToolbar(const Control& control) {
        return control.window == kOverlay && (control.path.contains(QStringLiteral("toolbar/buttonRow")) ||
                                              control.path.contains(QStringLiteral("toolbar/optionRow")));
    }

    View toolbar{"toolbar", &inToolbar, [this](RunningProgram& program) { selectRegion(program); }};
};

TEST_F(CaptureControlsTest, NoControlOfACaptureTakesTheProgramDownAndItStillCopiesAndCapturesAfterwards) {
    TwoLineWindow text;
    text.show();
    ASSERT_TRUE(processEventsUntil([&] { return text.isExposed(); }));
    auto program = launch();
    ASSERT_TRUE(waitForLaunchLines());

    const auto recognitions = [&] {
        const auto lines = home.logLines();
        return std::count_if(lines.begin(), lines.end(),
                             [](const std::string& line) { return line.starts_with("screenshot ocr finished"); });
    };
    const View views[] = {
        toolbar,
        {"text recognition", [](const Control& control) { return control.path.contains(QStringLiteral("ocrPopover")); },
         [&](RunningProgram& running) {
             ASSERT_NO_FATAL_FAILURE(selectRegion(running));
             const auto before = recognitions();
             clickToolbar(running, QStringLiteral("OCR 文本"));
             ASSERT_TRUE(processEventsUntil([&] { return recognitions() > before; }, 60000))
                 << "the region was never read";
         }},
        {"record settings", [](const Control& control) { return control.window == kRecordSettings; },
         [&](RunningProgram& running) {
             ASSERT_NO_FATAL_FAILURE(selectRegion(running));
             clickToolbar(running, QStringLiteral("录屏"));
         }},
        {"scrolling capture HUD", [](const Control& control) { return control.window == kScrollingHUD; },
         [&](RunningProgram& running) {
             ASSERT_NO_FATAL_FAILURE(selectRegion(running));
             clickToolbar(running, QStringLiteral("长截图"));
         }},
        // A pin shows its close button while the pointer is over it; its menu opens on a
        // right click.
        {"pin", [](const Control& control) { return control.window == kPin; },
         [&](RunningProgram& running) { ASSERT_NO_FATAL_FAILURE(pinRegion(running)); }},
        {"pin menu", [](const Control& control) { return control.window == QStringLiteral("menu"); },
         [&](RunningProgram& running) {
             ASSERT_NO_FATAL_FAILURE(pinRegion(running));
             clickAt(kPinPoint, 3);
         }},
    };
    for (const View& view : views) {
        ASSERT_NO_FATAL_FAILURE(clickEveryControl(*program, view));
    }

    // Still answering: a copy of the region becomes a record, and the screenshot key
    // opens the overlay again.
    const auto imageRecords = [&] {
        return testing::query(home.database(), "SELECT id FROM clipboard_records WHERE kind = 'image'").size();
    };
    const std::size_t recordsBefore = imageRecords();
    // A region no click has copied yet, so that its picture is a new record.
    ASSERT_NO_FATAL_FAILURE(selectRegion(*program, kRegion.adjusted(10, 10, -10, -10)));
    ASSERT_NO_FATAL_FAILURE(xdotool({"key", "Return"}));
    EXPECT_TRUE(processEventsUntil([&] { return imageRecords() == recordsBefore + 1; })) << imageRecords();
    EXPECT_TRUE(testing::startCapture(1100, 700)) << "the screenshot key no longer opens the overlay";
    ASSERT_NO_FATAL_FAILURE(endCapture(*program));
    endWithSignal(*program);
}

} // namespace
} // namespace tavrilune::capturecontrols
