// The clipboard poll while nothing is copied: it runs every 0.3 s for the life of the
// program, so an idle tick must stay one round trip to the X server. Needs a display
// (make bench runs it inside scripts/x11-session).

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include "app/clipboard/ClipboardCoordinator.h"
#include "app/platform/fake/FakeWindowServer.h"
#include "app/platform/fake/ManualScheduler.h"
#include "app/platform/linux/X11Pasteboard.h"
#include "core/support/fake/ManualClock.h"

namespace {

using namespace tavrilune;

QGuiApplication& application() {
    static int argumentCount = 1;
    static char name[] = "PasteboardBench";
    static char* arguments[] = {name, nullptr};
    static std::unique_ptr<QGuiApplication> instance = [] {
        qputenv("QT_QPA_PLATFORM", "xcb");
        return std::make_unique<QGuiApplication>(argumentCount, arguments);
    }();
    return *instance;
}

// A store that is never reached while the clipboard stays unchanged.
class IdleStore final : public ClipboardIngestionSink {
public:
    bool isMonitoringPaused() const override { return false; }
    ClipboardHistoryLimits historyLimits() const override { return ClipboardHistoryLimits::defaults(); }
    void cleanupExpiredRecords() override {}
    void showClipboardFeedback(const std::string&) override {}
    void insertClipboardPayload(ClipboardPayload, std::optional<std::string>, std::optional<std::string>,
                                std::function<void(bool)>) override {
        std::fputs("the idle clipboard changed during the benchmark\n", stderr);
        std::abort();
    }
};

void BM_IdlePollTick(benchmark::State& state) {
    application();
    auto pasteboard = std::make_shared<X11Pasteboard>([] { return ClipboardHistoryLimits::defaultImageBytes; });
    if (!pasteboard->isConnected()) {
        state.SkipWithError("no X display with XFixes");
        return;
    }
    auto clock = std::make_shared<ManualClock>();
    ClipboardCoordinator coordinator(
        {pasteboard, std::make_shared<FakeWindowServer>(), std::make_shared<ManualScheduler>(clock), clock,
         std::make_shared<PosixFileSystem>()},
        "local.tavrilune", [](DiagnosticLogLevel, std::string_view) {});
    auto store = std::make_shared<IdleStore>();
    coordinator.configure(store);
    for (auto _ : state) {
        coordinator.poll();
    }
}
BENCHMARK(BM_IdlePollTick)->Repetitions(10)->DisplayAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

} // namespace
