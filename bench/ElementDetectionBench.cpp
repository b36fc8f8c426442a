// Finding the accessibility element under the pointer in another application, as the
// capture does while the pointer rests: over a button of the accessible_window test tool
// (a Qt Widgets program with a button, two text fields and a list of 30 items), and over
// the same program while it is stopped and cannot answer. Needs a display (run it in
// scripts/x11-session); starts its own session bus, from which the accessibility bus
// is activated.

#include <signal.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>

#include <benchmark/benchmark.h>

#include "app/capture/detection/ScreenshotUIElementDetector.h"
#include "app/platform/QtScreens.h"
#include "app/platform/linux/AtSpiAccessibilityTree.h"
#include "app/platform/linux/X11WindowList.h"
#include "bench/SharedFixtures.h"

namespace {

using namespace tavrilune;

ScreenshotRect screenshotRect(double x, double y, double width, double height) {
    return ScreenshotRect{x, y, width, height};
}

// The session bus, the accessible program and what the detection is given about it.
class Scene {
public:
    Scene() {
        static int argumentCount = 1;
        static char name[] = "ElementDetectionBench";
        static char* arguments[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "xcb");
        application_ = std::make_unique<QGuiApplication>(argumentCount, arguments);

        bus_.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--nopidfile", "--print-address=1"});
        if (!bus_.waitForStarted(5000) || !bus_.waitForReadyRead(5000)) {
            error_ = "no private session bus";
            return;
        }
        const QString address = QString::fromUtf8(bus_.readLine()).trimmed();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DBUS_SESSION_BUS_ADDRESS", address);
        environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        fixture_.setProcessEnvironment(environment);
        fixture_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        fixture_.start(TAVRILUNE_ACCESSIBLE_WINDOW, QStringList{});
        const std::optional<QString> ready = readLineStartingWith("ready ");
        if (!ready) {
            error_ = "accessible_window did not start";
            return;
        }
        pid_ = ready->mid(6).toInt();

        tree_ = std::make_unique<AtSpiAccessibilityTree>(address);
        for (int attempt = 0; attempt < 400 && !tree_->application(pid_, 0.5); ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!tree_->application(pid_, 0.5)) {
            error_ = "the program never appeared on the accessibility bus";
            return;
        }
        readPlacement();
    }

    ~Scene() {
        fixture_.kill();
        fixture_.waitForFinished(5000);
        bus_.kill();
        bus_.waitForFinished(5000);
    }

    const std::string& error() const { return error_; }
    std::int32_t pid() const { return pid_; }
    const ScreenshotRect& button() const { return button_; }

    std::optional<ScreenshotRect> detect(Point point) {
        return ScreenshotUIElementDetector::detect(*tree_, clock_, point, pid_, screen_.maxY(), window_, screen_);
    }

private:
    std::optional<QString> readLineStartingWith(const QString& prefix) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            while (fixture_.canReadLine()) {
                const QString line = QString::fromUtf8(fixture_.readLine()).trimmed();
                if (line.startsWith(prefix)) {
                    return line;
                }
            }
            if (!fixture_.waitForReadyRead(100) && fixture_.state() == QProcess::NotRunning) {
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    void readPlacement() {
        fixture_.write("rects\n");
        const std::optional<QString> line = readLineStartingWith("button ");
        if (!line) {
            error_ = "accessible_window did not say where its button is";
            return;
        }
        const QStringList fields = line->split(' ');
        const Rect button = QtScreens::geometry().toDesktop(
            Rect(fields[1].toDouble(), fields[2].toDouble(), fields[3].toDouble(), fields[4].toDouble()));
        button_ = screenshotRect(button.origin.x, button.origin.y, button.size.width, button.size.height);
        const PanelScreenFrame screen =
            QtScreens::panelScreen(*QGuiApplication::primaryScreen(), QtScreens::geometry()).frame;
        screen_ = screenshotRect(screen.x, screen.y, screen.width, screen.height);

        X11WindowList windows;
        for (int attempt = 0; attempt < 200; ++attempt) {
            for (const OnScreenWindow& window : windows.onScreenWindows().value_or(std::vector<OnScreenWindow>{})) {
                if (window.processIdentifier == pid_) {
                    window_ = screenshotRect(window.frame.x, window.frame.y, window.frame.width, window.frame.height);
                    return;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        error_ = "the window manager did not list the program's window";
    }

    std::unique_ptr<QGuiApplication> application_;
    QProcess bus_;
    QProcess fixture_;
    std::int32_t pid_ = 0;
    std::unique_ptr<AtSpiAccessibilityTree> tree_;
    SystemClock clock_;
    ScreenshotRect button_;
    ScreenshotRect window_;
    ScreenshotRect screen_;
    std::string error_;
};

Scene& scene() {
    return bench::shared<Scene>("scene", [] { return std::make_unique<Scene>(); });
}

Point centreOf(const ScreenshotRect& rect) { return Point{rect.midX(), rect.midY()}; }

void BM_DetectButton(benchmark::State& state) {
    Scene& scene = ::scene();
    if (!scene.error().empty()) {
        state.SkipWithError(scene.error().c_str());
        return;
    }
    // Warm, as every detection after the first: the application and the connection are known.
    scene.detect(centreOf(scene.button()));
    for (auto _ : state) {
        const std::optional<ScreenshotRect> found = scene.detect(centreOf(scene.button()));
        if (found != scene.button()) {
            state.SkipWithError("the button was not found");
            return;
        }
    }
}
BENCHMARK(BM_DetectButton)
    ->Name("ElementDetection/button/warm")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Stopped, the program answers nothing: the detection must come back within its budget
// and one call's timeout.
void BM_DetectOverStoppedApplication(benchmark::State& state) {
    Scene& scene = ::scene();
    if (!scene.error().empty()) {
        state.SkipWithError(scene.error().c_str());
        return;
    }
    ::kill(scene.pid(), SIGSTOP);
    double slowest = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(scene.detect(centreOf(scene.button())));
        slowest = std::max(slowest,
                           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    ::kill(scene.pid(), SIGCONT);
    state.counters["slowest_ms"] = slowest;
    if (slowest >= 120 + 80) {
        state.SkipWithError("a detection took longer than its budget and one timeout");
    }
}
BENCHMARK(BM_DetectOverStoppedApplication)
    ->Name("ElementDetection/stoppedApplication")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace
