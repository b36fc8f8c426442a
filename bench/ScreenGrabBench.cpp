// Freezing a 4K screen and listing the windows, as a capture start does. Starts its own
// X servers (Xvfb, 3840 × 2160 × 24), one with MIT-SHM and one without, and a window
// manager on the first for the window list.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QColorSpace>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include "app/platform/linux/LinuxPlatformInfo.h"
#include "app/platform/linux/X11Displays.h"
#include "app/platform/linux/X11ScreenGrabber.h"
#include "app/platform/linux/X11WindowList.h"
#include "app/platform/linux/XcbSupport.h"
#include "bench/SharedFixtures.h"

extern char** environ;

namespace {

using namespace tavrilune;

pid_t spawn(const std::vector<std::string>& command) {
    std::vector<char*> arguments;
    for (const std::string& argument : command) {
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    arguments.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0) {
        return 0;
    }
    return pid;
}

// A private Xvfb for the life of the benchmark program, on a display number it picks
// itself (-displayfd), so that it never meets another server.
class Server {
public:
    explicit Server(bool sharedMemory) {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0) {
            return;
        }
        std::vector<std::string> command{"Xvfb",      "-displayfd", std::to_string(pipeEnds[1]),
                                         "-screen",   "0",          "3840x2160x24",
                                         "-nolisten", "tcp",        "-noreset"};
        if (!sharedMemory) {
            command.insert(command.end(), {"-extension", "MIT-SHM"});
        }
        pid_ = spawn(command);
        ::close(pipeEnds[1]);
        std::string number;
        char c = 0;
        while (::read(pipeEnds[0], &c, 1) == 1 && c != '\n') {
            number.push_back(c);
        }
        ::close(pipeEnds[0]);
        if (!number.empty()) {
            display_ = ":" + number;
        }
    }
    ~Server() {
        for (pid_t pid : {windowManager_, pid_}) {
            if (pid > 0) {
                ::kill(pid, SIGTERM);
                ::waitpid(pid, nullptr, 0);
            }
        }
    }

    const std::string& display() const { return display_; }

    bool reachable() const {
        if (display_.empty()) {
            return false;
        }
        xcb_connection_t* connection = xcb_connect(display_.c_str(), nullptr);
        const bool ok = xcb_connection_has_error(connection) == 0;
        xcb_disconnect(connection);
        return ok;
    }

    void startWindowManager() {
        ::setenv("DISPLAY", display_.c_str(), 1);
        windowManager_ = spawn({"openbox", "--sm-disable"});
    }

private:
    std::string display_;
    pid_t pid_ = 0;
    pid_t windowManager_ = 0;
};

Server& sharedMemoryServer() {
    static Server server(true);
    return server;
}

Server& plainServer() {
    static Server server(false);
    return server;
}

class InlineExecutor final : public MainExecutor {
public:
    void post(std::function<void()> job) override { job(); }
};

// The whole root as the one screen, with a display profile to tag it.
std::optional<CaptureScreen> wholeScreen() {
    auto own = XcbSupport::OwnConnection::open();
    if (!own.connection) {
        return std::nullopt;
    }
    const auto monitors = X11Displays::monitors(own.connection.get(), own.root);
    if (monitors.empty()) {
        return std::nullopt;
    }
    const QByteArray profile = QColorSpace(QColorSpace::SRgb).iccProfile();
    const xcb_atom_t atom = XcbSupport::internAtoms(own.connection.get(), {"_ICC_PROFILE"})[0];
    xcb_change_property(own.connection.get(), XCB_PROP_MODE_REPLACE, own.root, atom, XCB_ATOM_CARDINAL, 8,
                        static_cast<std::uint32_t>(profile.size()), profile.constData());
    XcbSupport::roundTrip(own.connection.get());
    return CaptureScreen{PanelScreen{1, {0, 0, 3840, 2160}, {0, 0, 3840, 2160}, 1.0}, monitors.front().pixels,
                         monitors.front().identifier};
}

void grabBenchmark(benchmark::State& state, Server& server) {
    if (!server.reachable()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    ::setenv("DISPLAY", server.display().c_str(), 1);
    const auto screen = wholeScreen();
    X11ScreenGrabber grabber(std::make_shared<InlineExecutor>(), std::make_shared<LinuxPlatformInfo>(server.display()),
                             [](DiagnosticLogLevel, std::string_view) {});
    if (!screen) {
        state.SkipWithError("no screen");
        return;
    }
    for (auto _ : state) {
        auto image = grabber.grabNow(*screen);
        if (!image || image->width() != 3840 || !image->colorSpace().isValid()) {
            state.SkipWithError("no tagged image");
            return;
        }
        benchmark::DoNotOptimize(image->constBits());
    }
}

void BM_ScreenGrabSharedMemory(benchmark::State& state) { grabBenchmark(state, sharedMemoryServer()); }
BENCHMARK(BM_ScreenGrabSharedMemory)
    ->Name("ScreenGrab/3840x2160/shm")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ScreenGrabGetImage(benchmark::State& state) { grabBenchmark(state, plainServer()); }
BENCHMARK(BM_ScreenGrabGetImage)
    ->Name("ScreenGrab/3840x2160/getimage")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_WindowList(benchmark::State& state) {
    Server& server = sharedMemoryServer();
    if (!server.reachable()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    static bool prepared = false;
    static XcbSupport::OwnConnection windows;
    if (!prepared) {
        prepared = true;
        server.startWindowManager();
        windows = XcbSupport::OwnConnection::open();
        xcb_connection_t* c = windows.connection.get();
        for (int i = 0; i < 100; ++i) {
            const xcb_window_t window = xcb_generate_id(c);
            xcb_create_window(c, XCB_COPY_FROM_PARENT, window, windows.root, static_cast<std::int16_t>(20 * (i % 40)),
                              static_cast<std::int16_t>(15 * (i / 40)), 400, 300, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                              XCB_COPY_FROM_PARENT, 0, nullptr);
            xcb_map_window(c, window);
        }
        xcb_flush(c);
    }
    // The window list converts through the screens Qt knows.
    static int argumentCount = 1;
    static char name[] = "ScreenGrabBench";
    static char* arguments[] = {name, nullptr};
    (void)bench::shared<QGuiApplication>("application", [] {
        qputenv("QT_QPA_PLATFORM", "xcb");
        return std::make_unique<QGuiApplication>(argumentCount, arguments);
    });
    X11WindowList list;
    // The window manager takes the windows in on its own time.
    for (int attempt = 0; attempt < 200; ++attempt) {
        const auto listed = list.onScreenWindows();
        if (listed && listed->size() >= 100) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (auto _ : state) {
        auto listed = list.onScreenWindows();
        if (!listed || listed->size() < 100) {
            state.SkipWithError("the window manager did not list 100 windows");
            return;
        }
        benchmark::DoNotOptimize(listed->data());
    }
}
BENCHMARK(BM_WindowList)
    ->Name("WindowList/100windows")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
