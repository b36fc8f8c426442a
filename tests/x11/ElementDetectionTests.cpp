#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QScreen>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/capture/detection/AccessibilityUIElementDetection.h"
#include "app/capture/detection/ScreenshotUIElementDetector.h"
#include "app/platform/QtScreens.h"
#include "app/platform/linux/AtSpiAccessibilityTree.h"
#include "app/platform/linux/QtMainExecutor.h"
#include "app/platform/linux/X11WindowList.h"
#include "core/capture/ScreenshotUIElementPolicy.h"
#include "tests/x11/ClipboardPeer.h"
#include "tests/x11/PrivateSessionBus.h"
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
    // has its connection.
    ASSERT_TRUE(detectOnAWorker());
    ASSERT_EQ(*answer, rects_.at("button"));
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

} // namespace
} // namespace tavrilune::testing
