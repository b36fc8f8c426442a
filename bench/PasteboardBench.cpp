// The clipboard poll while nothing is copied: it runs every 0.3 s for the life of the
// program, so an idle tick must stay one round trip to the X server. And the tick that
// meets an owner that never answers: it must end within the pass deadline (1.5 s), and
// the ticks after it must not ask that owner again. And memory: copies of a text far over
// the read cap, each transfer abandoned at the cap, must leave the resident size where it
// was. Needs a display (make bench runs it inside scripts/x11-session).

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "app/clipboard/ClipboardCoordinator.h"
#include "app/platform/fake/FakeWindowServer.h"
#include "app/platform/fake/ManualScheduler.h"
#include "app/platform/linux/X11Pasteboard.h"
#include "app/platform/linux/XcbSupport.h"
#include "bench/SharedFixtures.h"
#include "core/support/fake/ManualClock.h"

namespace {

using namespace tavrilune;

QGuiApplication& application() {
    static int argumentCount = 1;
    static char name[] = "PasteboardBench";
    static char* arguments[] = {name, nullptr};
    return bench::shared<QGuiApplication>("application", [] {
        qputenv("QT_QPA_PLATFORM", "xcb");
        return std::make_unique<QGuiApplication>(argumentCount, arguments);
    });
}

// A store that is never reached while the clipboard stays unchanged.
class IdleStore final : public ClipboardIngestionSink {
public:
    bool isMonitoringPaused() const override { return false; }
    ClipboardHistoryLimits historyLimits() const override { return ClipboardHistoryLimits::defaults(); }
    void cleanupExpiredRecords() override {}
    void showClipboardFeedback(const std::string&) override { ++feedbackCount; }
    int feedbackCount = 0;
    void insertClipboardPayload(ClipboardPayload, std::optional<std::string>, std::optional<std::string>,
                                std::function<void(bool)>) override {
        std::fputs("the idle clipboard changed during the benchmark\n", stderr);
        std::abort();
    }
};

// The poll on the real clipboard, with the store above; nothing without a display.
std::unique_ptr<ClipboardCoordinator> pollingCoordinator(benchmark::State& state,
                                                         std::shared_ptr<X11Pasteboard>* board = nullptr,
                                                         std::shared_ptr<IdleStore>* storeOut = nullptr) {
    application();
    auto pasteboard = std::make_shared<X11Pasteboard>([] { return ClipboardHistoryLimits::defaultImageBytes; });
    if (board != nullptr) {
        *board = pasteboard;
    }
    if (!pasteboard->isConnected()) {
        state.SkipWithError("no X display with XFixes");
        return nullptr;
    }
    auto clock = std::make_shared<ManualClock>();
    auto coordinator = std::make_unique<ClipboardCoordinator>(
        ClipboardCoordinator::Dependencies{pasteboard, std::make_shared<FakeWindowServer>(),
                                           std::make_shared<ManualScheduler>(clock), clock,
                                           std::make_shared<PosixFileSystem>()},
        "local.tavrilune", [](DiagnosticLogLevel, std::string_view) {});
    // The coordinator holds its store weakly.
    static const auto store = std::make_shared<IdleStore>();
    if (storeOut != nullptr) {
        *storeOut = store;
    }
    coordinator->configure(store);
    return coordinator;
}

void BM_IdlePollTick(benchmark::State& state) {
    const auto coordinator = pollingCoordinator(state);
    if (!coordinator) {
        return;
    }
    for (auto _ : state) {
        coordinator->poll();
    }
}
BENCHMARK(BM_IdlePollTick)->Repetitions(10)->DisplayAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// Takes CLIPBOARD from a window of a connection whose events nobody reads, so every
// request for its content goes unanswered.
class SilentOwner {
public:
    SilentOwner() : connection_(xcb_connect(nullptr, nullptr)) {
        xcb_connection_t* c = connection_.get();
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const xcb_window_t window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t clipboard = XcbSupport::internAtoms(c, {"CLIPBOARD"}).front();
        xcb_set_selection_owner(c, window, clipboard, XCB_CURRENT_TIME);
        XcbSupport::roundTrip(c);
    }

private:
    XcbSupport::Connection connection_;
};

// The first iteration meets the new owner; the others must cost an idle tick.
void BM_PollTickWithSilentOwner(benchmark::State& state) {
    const auto coordinator = pollingCoordinator(state);
    if (!coordinator) {
        return;
    }
    SilentOwner owner;
    for (auto _ : state) {
        coordinator->poll();
    }
}
BENCHMARK(BM_PollTickWithSilentOwner)->Iterations(20)->Unit(benchmark::kMillisecond);

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// 30 copies of a 60 MB text through xclip: each read stops at the 10 MiB cap and the copy
// is reported over the budget. Reported: the resident growth from after the first copy to
// after the last ("growth_MB"), which must stay under 10 MB.
void BM_AbandonedOverCapTextCopies(benchmark::State& state) {
    std::shared_ptr<X11Pasteboard> pasteboard;
    std::shared_ptr<IdleStore> store;
    const auto coordinator = pollingCoordinator(state, &pasteboard, &store);
    if (!coordinator) {
        return;
    }
    QTemporaryDir folder;
    const QString text = folder.filePath("large.txt");
    {
        std::ofstream file(text.toStdString(), std::ios::binary);
        const std::string line(1023, 'x');
        for (int i = 0; i < 60 * 1024; ++i) {
            file << line << '\n';
        }
    }
    for (auto _ : state) {
        double afterFirst = 0;
        for (int copy = 0; copy < 30; ++copy) {
            const int feedbackBefore = store->feedbackCount;
            QProcess xclip;
            xclip.start("xclip", {"-quiet", "-selection", "clipboard", "-i", text});
            QDeadlineTimer deadline(20000);
            while (store->feedbackCount == feedbackBefore && !deadline.hasExpired()) {
                coordinator->poll();
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
            }
            xclip.kill();
            xclip.waitForFinished(5000);
            if (store->feedbackCount == feedbackBefore) {
                state.SkipWithError("a copy was never reported over the budget");
                return;
            }
            if (copy == 0) {
                afterFirst = residentMegabytes();
            }
            if (copy == 9) {
                state.counters["growth_to_10th_MB"] = residentMegabytes() - afterFirst;
            }
        }
        state.counters["growth_MB"] = residentMegabytes() - afterFirst;
    }
}
BENCHMARK(BM_AbandonedOverCapTextCopies)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
