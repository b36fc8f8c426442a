#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QScreen>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/capture/ScreenshotWindowCandidates.h"
#include "app/capture/detection/AccessibilityUIElementDetection.h"
#include "app/capture/detection/ScreenshotUIElementDetector.h"
#include "app/platform/QtScreens.h"
#include "app/platform/linux/AtSpiAccessibilityTree.h"
#include "app/platform/linux/QtMainExecutor.h"
#include "app/platform/linux/X11WindowList.h"
#include "core/capture/ScreenshotUIElementPolicy.h"
#include "tests/x11/ClipboardPeer.h"
#include "tests/x11/PrivateSessionBus.h"
#include "tests/x11/ScreenGrabTestSupport.h"
#include "tests/x11/X11Application.h"

namespace tavrilune::testing {
namespace {

ScreenshotRect screenshotRect(const Rect& rect) {
    return ScreenshotRect{rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
}

ScreenshotRect screenshotRect(const PanelScreenFrame& frame) {
    return ScreenshotRect{frame.x, frame.y, frame.width, frame.height};
}

Point centreOf(const ScreenshotRect& rect) { return Point{rect.midX(), rect.midY()}; }

// The accessible_window test tool on an accessibility bus of the test's own, activated
// from a private session bus, and the tree that reads it.
class ElementDetectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        x11::application();
        sessionBus_ = bus_.start();
        ASSERT_FALSE(sessionBus_.isEmpty()) << "no private session bus";

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DBUS_SESSION_BUS_ADDRESS", sessionBus_);
        environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        environment.remove("AT_SPI_BUS_ADDRESS");
        fixture_ = std::make_unique<PeerProcess>(TAVRILUNE_ACCESSIBLE_WINDOW, QStringList{}, environment);
        ASSERT_TRUE(processEventsUntil([&] { return readyLine() || fixture_->hasExited(); }) && readyLine())
            << "accessible_window did not start";
        pid_ = readyLine()->mid(6).toInt();

        tree_ = std::make_shared<AtSpiAccessibilityTree>(sessionBus_);
        // The fixture registers with the registry a moment after its window shows.
        ASSERT_TRUE(processEventsUntil([&] { return tree_->application(pid_, 0.5).has_value(); }, 20000))
            << "the fixture's application never appeared on the accessibility bus";
        readRects();

        X11WindowList windows;
        ASSERT_TRUE(processEventsUntil([&] {
            for (const OnScreenWindow& window : windows.onScreenWindows().value_or(std::vector<OnScreenWindow>{})) {
                if (window.processIdentifier == pid_) {
                    window_ = screenshotRect(window.frame);
                    return true;
                }
            }
            return false;
        }));
        const QScreen* primary = QGuiApplication::primaryScreen();
        screen_ = screenshotRect(QtScreens::panelScreen(*primary, QtScreens::geometry()).frame);
    }

    std::optional<QString> readyLine() const {
        for (const QString& line : fixture_->lines()) {
            if (line.startsWith("ready ")) {
                return line;
            }
        }
        return std::nullopt;
    }

    // The fixture's rectangles in desktop points, through the one converter.
    void readRects() {
        fixture_->write("rects\n");
        ASSERT_TRUE(fixture_->waitForLine("done rects"));
        const ScreenGeometry geometry = QtScreens::geometry();
        for (const QString& line : fixture_->lines()) {
            const QStringList fields = line.split(' ');
            if (fields.size() == 5) {
                rects_[fields[0].toStdString()] = screenshotRect(geometry.toDesktop(
                    Rect(fields[1].toDouble(), fields[2].toDouble(), fields[3].toDouble(), fields[4].toDouble())));
            } else if (fields.size() == 3 && fields[0] == "empty") {
                empty_ = geometry.pointerToDesktop(Point{fields[1].toDouble(), fields[2].toDouble()});
            }
        }
        ASSERT_EQ(rects_.size(), 5u);
    }

    std::optional<ScreenshotRect> detect(Point point, std::int32_t pid) {
        SystemClock clock;
        return ScreenshotUIElementDetector::detect(*tree_, clock, point, pid, screen_.maxY(), window_, screen_);
    }

    PrivateSessionBus bus_;
    QString sessionBus_;
    std::unique_ptr<PeerProcess> fixture_;
    std::int32_t pid_ = 0;
    std::shared_ptr<AtSpiAccessibilityTree> tree_;
    std::map<std::string, ScreenshotRect> rects_;
    Point empty_;
    ScreenshotRect window_;
    ScreenshotRect screen_;
};

TEST_F(ElementDetectionTest, ReadsTheRolesOfTheWidgetsUnderAPoint) {
    const std::optional<AccessibleElement> application = tree_->application(pid_, 0.08);
    ASSERT_TRUE(application);
    for (const auto& [widget, role] : std::map<std::string, std::string>{
             {"button", "AXButton"}, {"lineEdit", "AXTextField"}, {"plainText", "AXTextArea"}, {"item25", "AXRow"}}) {
        SCOPED_TRACE(widget);
        // The hit may be a part inside the widget (a text view's viewport): walk up to it.
        std::optional<AccessibleElement> element = tree_->elementAt(*application, centreOf(rects_.at(widget)), 0.08);
        for (int depth = 0; element && tree_->frame(*element, 0.08) != rects_.at(widget) && depth < 3; ++depth) {
            element = tree_->parent(*element, 0.08);
        }
        ASSERT_TRUE(element);
        EXPECT_EQ(tree_->frame(*element, 0.08), rects_.at(widget));
        EXPECT_EQ(tree_->role(*element, 0.08), role);
    }
}

TEST_F(ElementDetectionTest, DetectsTheWidgetUnderThePointerButNoWindowSizedElement) {
    for (const std::string widget : {"button", "plainText", "item25"}) {
        SCOPED_TRACE(widget);
        EXPECT_EQ(detect(centreOf(rects_.at(widget)), pid_), rects_.at(widget));
    }

    const std::optional<ScreenshotRect> onEmptyArea = detect(empty_, pid_);
    EXPECT_TRUE(!onEmptyArea || !ScreenshotUIElementPolicy::isWindowSized(*onEmptyArea, window_));
}

TEST_F(ElementDetectionTest, FindsNothingForAProcessWithoutAnAccessibleApplication) {
    EXPECT_EQ(tree_->application(static_cast<std::int32_t>(::getpid()), 0.08), std::nullopt);
    EXPECT_EQ(tree_->application(0, 0.08), std::nullopt);
    EXPECT_EQ(detect(centreOf(rects_.at("button")), static_cast<std::int32_t>(::getpid())), std::nullopt);
}

TEST_F(ElementDetectionTest, AnswersWithinTheBudgetAndOneTimeoutWhileTheApplicationIsStopped) {
    auto executor = std::make_shared<QtMainExecutor>();
    AccessibilityUIElementDetection detection(
        tree_, std::make_shared<SystemClock>(), executor,
        [](std::function<void()> job) { QThreadPool::globalInstance()->start(std::move(job)); });
    const UIElementDetectionRequest request{centreOf(rects_.at("button")), pid_, screen_.maxY(), window_, screen_};
    std::optional<std::optional<ScreenshotRect>> answer;
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::duration elapsed{};
    const auto detectOnAWorker = [&] {
        answer.reset();
        start = std::chrono::steady_clock::now();
        detection.detect(request, [&](std::optional<ScreenshotRect> element) {
            elapsed = std::chrono::steady_clock::now() - start;
            answer = element;
        });
        return processEventsUntil([&] { return answer.has_value(); }, 5000);
    };
    // Warm, as a detection after the first is: the application is known and the worker
    // has its connection. On a busy machine a detection may overrun its budget and answer
    // nothing: it is asked again until it finds the button.
    ASSERT_TRUE(processEventsUntil([&] { return detectOnAWorker() && *answer == rects_.at("button"); }));
    // What a detection costs on this machine now beside the calls themselves: the hop to
    // the worker and back, and the answers of a running application.
    const std::chrono::steady_clock::duration warm = elapsed;

    ASSERT_EQ(::kill(pid_, SIGSTOP), 0);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(5);
    const bool answered = detectOnAWorker();
    ::kill(pid_, SIGCONT);

    ASSERT_TRUE(answered);
    EXPECT_EQ(*answer, std::nullopt);
    // The budget and one call's timeout on top of what a warm detection took: waiting on
    // the stopped application would take a timeout for every call, or the seconds of the
    // bus's own timeout.
    const auto bound = warm + std::chrono::nanoseconds(ScreenshotUIElementPolicy::maximumDetectNanoseconds) +
                       std::chrono::duration<double>(ScreenshotUIElementDetector::messagingTimeout);
    EXPECT_LT(elapsed, bound) << std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() << " ms, warm "
                              << std::chrono::duration_cast<std::chrono::milliseconds>(warm).count() << " ms";
    // The main thread went on handling events meanwhile.
    EXPECT_GT(ticks, 5);
}

// The frames of an element's descendants, a few levels deep.
std::vector<ScreenshotRect> descendantFrames(AccessibilityTree& tree, const AccessibleElement& element, int depth = 0) {
    std::vector<ScreenshotRect> frames;
    const auto children = depth < 8 ? tree.children(element, 0, 64, 0.5) : std::nullopt;
    for (const std::optional<AccessibleElement>& child :
         children.value_or(std::vector<std::optional<AccessibleElement>>{})) {
        if (!child) {
            continue;
        }
        if (const std::optional<ScreenshotRect> frame = tree.frame(*child, 0.5)) {
            frames.push_back(*frame);
        }
        const std::vector<ScreenshotRect> below = descendantFrames(tree, *child, depth + 1);
        frames.insert(frames.end(), below.begin(), below.end());
    }
    return frames;
}

// A GTK question dialog over another window, reaching right past x = 1024: the
// accessibility registry takes the screen for 1024 × 768, and its desktop above every
// application must never pass for a part of a window it crosses.
TEST(DialogElementDetection, AHoveredDialogOverAnotherWindowIsOutlinedWholeWhereverThePointerIs) {
    x11::application();
    PrivateSessionBus bus;
    const QString sessionBus = bus.start();
    ASSERT_FALSE(sessionBus.isEmpty()) << "no private session bus";
    const auto beneath = startPatternWindow({"--geometry", "600x400+700+200", "--color", "ff0000"});

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DBUS_SESSION_BUS_ADDRESS", sessionBus);
    environment.insert("GNOME_ACCESSIBILITY", "1");
    environment.remove("AT_SPI_BUS_ADDRESS");
    PeerProcess dialog(QStringLiteral("/usr/bin/python3"), {TAVRILUNE_QUESTION_DIALOG, "--at", "900", "300"},
                       environment);
    ASSERT_TRUE(dialog.waitForLine("ready")) << "the dialog did not show";
    const auto pid = static_cast<std::int32_t>(dialog.processId());

    auto tree = std::make_shared<AtSpiAccessibilityTree>(sessionBus);
    std::optional<AccessibleElement> application;
    ASSERT_TRUE(processEventsUntil([&] { return (application = tree->application(pid, 0.5)).has_value(); }, 20000))
        << "the dialog never appeared on the accessibility bus";

    // The windows as a capture lists them; the dialog in front of the one beneath.
    const ScreenshotRect screen =
        screenshotRect(QtScreens::panelScreen(*QGuiApplication::primaryScreen(), QtScreens::geometry()).frame);
    X11WindowList windows;
    std::vector<ScreenshotWindowCandidate> candidates;
    ASSERT_TRUE(processEventsUntil([&] {
        candidates = collectWindowCandidates(windows.onScreenWindows(), ::getpid(),
                                             PanelScreenFrame{screen.x, screen.y, screen.width, screen.height});
        return candidates.size() >= 2 && candidates.front().processID == pid;
    }));
    const ScreenshotRect window = candidates.front().rect;
    ASSERT_LT(window.minX(), 1024) << "the dialog reaches past the registry's screen";
    ASSERT_GT(window.maxX(), 1024);
    std::vector<ScreenshotRect> whole = descendantFrames(*tree, *application);
    whole.push_back(window);

    const ScreenGeometry geometry = QtScreens::geometry();
    const Point corner = geometry.pointerToDesktop(Point{900, 300});
    struct Case {
        const char* where;
        Point offset;
    };
    const Case cases[] = {
        {"the title bar", {60, 8}},
        {"beside the icon", {6, 50}},
        {"the row of buttons, left of them", {12, window.height - 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const Point point{corner.x + c.offset.x, corner.y - c.offset.y};
        ASSERT_EQ(ScreenshotWindowHitTest::windowUnderPoint(point.x, point.y, {window, candidates[1].rect}), window);
        SystemClock clock;
        const std::optional<ScreenshotRect> element =
            ScreenshotUIElementDetector::detect(*tree, clock, point, pid, screen.maxY(), window, screen);
        const ScreenshotRect outlined = element.value_or(window);
        EXPECT_TRUE(outlined.contains(point.x, point.y));
        EXPECT_NE(std::find(whole.begin(), whole.end(), outlined), whole.end())
            << "outlined " << outlined.x << "," << outlined.y << " " << outlined.width << "x" << outlined.height
            << ", which is neither the window nor one of its elements";
    }
}

} // namespace
} // namespace tavrilune::testing
