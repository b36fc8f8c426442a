// The card history panel as the program shows it, in a private X server (run under
// scripts/x11-session with QT_QUICK_BACKEND=software): a real drawer 1920 × 245 along
// the bottom of the screen holding the card panel's view over a real store on SQLite
// with 600 records (a third of them pictures of 1 to 12 megapixels), 8 folders and 20
// todos.
//
// HistoryPanelShow/600: from raising the presentation and showing the warm drawer to
// its first frame on screen; targets median 30 ms and p95 50 ms. Its counter
// firstShowMs is the first show after the view was built (target 250 ms).
// HistoryRailScroll/600: one frame of the rail moving 94 points, across every card
// (later pages load as the last card comes into view); targets p95 16 ms and no frame
// over 50 ms. Its counters tell the slowest frame, the most card delegates alive at
// once (at most 30) and how many pictures were decoded on the main thread (none).

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QQuickItem>
#include <QQuickWindow>
#include <benchmark/benchmark.h>

#include "app/panels/framework/FloatingPanelController.h"
#include "bench/HistoryBenchSupport.h"
#include "bench/SharedFixtures.h"

namespace tavrilune {
namespace {

using namespace bench;

constexpr double kScrollStep = 94;

// The drawer with the card panel over a loaded store, built once for every benchmark.
class Drawer final : public HistoryBenchDrawer {
public:
    static Drawer& shared() {
        application();
        return bench::shared<Drawer>("drawer", [] { return std::make_unique<Drawer>(); });
    }

    QQuickItem& rail() { return *root_->findChild<QQuickItem*>(QStringLiteral("railList")); }
    double firstShowMilliseconds() const { return firstShowMilliseconds_; }

    int aliveCards() {
        int count = 0;
        for (QQuickItem* item : rail().property("contentItem").value<QQuickItem*>()->childItems()) {
            count += item->objectName() == QLatin1String("railCard") ? 1 : 0;
        }
        return count;
    }

    // Made through shared() only, so that the runs share one.
    Drawer() : HistoryBenchDrawer("tavrilune-history-bench") { makeDrawer(); }

private:
    void makeDrawer() {
        root_ = makeCardPanel();
        firstShowMilliseconds_ = 1000 * show();
        hide();
    }

    QQuickItem* root_ = nullptr;
    double firstShowMilliseconds_ = 0;
};

void HistoryPanelShow(benchmark::State& state) {
    Drawer& drawer = Drawer::shared();
    for (auto _ : state) {
        state.SetIterationTime(drawer.show());
        state.PauseTiming();
        drawer.hide();
        state.ResumeTiming();
    }
    state.counters["firstShowMs"] = drawer.firstShowMilliseconds();
}
BENCHMARK(HistoryPanelShow)
    ->Name("HistoryPanelShow/600")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(40)
    ->ComputeStatistics("p95", [](const std::vector<double>& v) { return percentile(v, 0.95); })
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
    ->ReportAggregatesOnly(true);

void HistoryRailScroll(benchmark::State& state) {
    Drawer& drawer = Drawer::shared();
    (void)drawer.show();
    QQuickItem& rail = drawer.rail();
    mainThreadDecodes = 0;
    std::vector<double> frames;
    int mostCards = 0;
    for (auto _ : state) {
        const double end = rail.property("contentWidth").toDouble() + 20 - rail.width();
        const double next = std::min(rail.property("contentX").toDouble() + kScrollStep, end);
        const double seconds = drawer.frame([&] { rail.setProperty("contentX", next); });
        state.SetIterationTime(seconds);
        frames.push_back(seconds * 1000);
        mostCards = std::max(mostCards, drawer.aliveCards());
        if (next >= end && drawer.state().records().size() >= static_cast<std::size_t>(kRecordCount)) {
            state.PauseTiming();
            (void)drawer.frame([&] { rail.setProperty("contentX", -20.0); });
            state.ResumeTiming();
        }
    }
    state.counters["p95Ms"] = percentile(frames, 0.95);
    state.counters["maxMs"] = percentile(frames, 1.0);
    state.counters["framesOver50Ms"] =
        static_cast<double>(std::count_if(frames.begin(), frames.end(), [](double ms) { return ms > 50; }));
    state.counters["maxCards"] = mostCards;
    state.counters["mainThreadDecodes"] = mainThreadDecodes.load();
    state.counters["cards"] = static_cast<double>(drawer.state().records().size());
    drawer.hide();
}
BENCHMARK(HistoryRailScroll)
    ->Name("HistoryRailScroll/600")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1300);

} // namespace
} // namespace tavrilune
