// The history as a clothesline strip, as the program shows it, in a private X server
// (run under scripts/x11-session with QT_QUICK_BACKEND=software): a real drawer 1920
// points wide holding the clothesline panel's view over the store of 600 records (a
// third of them pictures).
//
// ClotheslineIntro/600: every frame drawn through the 900 ms intro that swings the
// cards in after a showing; target p95 16 ms.
// ClotheslineScroll/600: one frame of the rail moving 95 points, across every card
// (later pages load as the last cards come into view); targets p95 16 ms and no frame
// over 50 ms. Its counters tell the slowest frame, how many pictures were decoded on
// the main thread (none) and how many times the window's shape changed while it
// scrolled (none).

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <benchmark/benchmark.h>

#include "app/panels/clothesline/ClotheslinePanelContent.h"
#include "app/panels/framework/ClotheslineHitRegion.h"
#include "app/panels/framework/FloatingPanelController.h"
#include "app/platform/linux/XcbPanelWindowSystem.h"
#include "bench/HistoryBenchSupport.h"
#include "bench/SharedFixtures.h"
#include "core/model/HistoryLayout.h"

namespace tavrilune {
namespace {

using namespace bench;

constexpr double kScrollStep = 95;
constexpr double kIntroSeconds = 0.9;

// The clothesline drawer over the loaded store, built once for every benchmark.
class Strip final : public HistoryBenchDrawer {
public:
    static Strip& shared() {
        application();
        return bench::shared<Strip>("strip", [] { return std::make_unique<Strip>(); });
    }

    QQuickItem& rail() { return *root_->findChild<QQuickItem*>(QStringLiteral("railList")); }
    int shapeChanges() const { return shapeChanges_; }

    // Made through shared() only, so that the runs share one.
    Strip() : HistoryBenchDrawer("tavrilune-clothesline-bench") {
        ClotheslineHitRegions::registerQmlTypes();
        FloatingPanelController::Services services;
        services.windowSystem = std::make_shared<XcbPanelWindowSystem>();
        services.log = [](const std::string&) {};
        panel_ = FloatingPanelController::create(
            QStringLiteral("复制历史"), QSize(1920, static_cast<int>(ClotheslineLayout::requiredHeight)),
            PanelPresentation::historyClothesline(), PanelBackgroundStyle::clear, std::move(services));
        ClotheslinePanelCallbacks callbacks;
        callbacks.history.onAutoHideSuspensionChange = [this](bool suspended) {
            if (panel_) {
                panel_->setExplicitAutoHideSuspended(suspended);
            }
        };
        root_ = ClotheslinePanelContent::make(store_.engine(), store_.dependencies(), std::move(callbacks), {});
        if (root_ == nullptr) {
            std::fprintf(stderr, "the clothesline panel did not load\n");
            std::exit(1);
        }
        QObject::connect(&regions_, &ClotheslineHitRegionStore::regionsChanged, [this] { ++shapeChanges_; });
        panel_->setClickThroughContent(root_, regions_);
        (void)show();
        hide();
    }

private:
    ClotheslineHitRegionStore regions_;
    QQuickItem* root_ = nullptr;
    int shapeChanges_ = 0;
};

void ClotheslineIntro(benchmark::State& state) {
    Strip& strip = Strip::shared();
    std::vector<double> frames;
    for (auto _ : state) {
        QElapsedTimer since;
        since.start();
        frames.push_back(1000 * strip.show());
        while (since.nsecsElapsed() < static_cast<qint64>(kIntroSeconds * 1e9)) {
            frames.push_back(1000 * strip.frame([] {}));
        }
        state.PauseTiming();
        strip.hide();
        state.ResumeTiming();
    }
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["p95Ms"] = percentile(frames, 0.95);
    state.counters["maxMs"] = percentile(frames, 1.0);
}
BENCHMARK(ClotheslineIntro)->Name("ClotheslineIntro/600")->Unit(benchmark::kMillisecond)->Iterations(10);

void ClotheslineScroll(benchmark::State& state) {
    Strip& strip = Strip::shared();
    (void)strip.show();
    QQuickItem& rail = strip.rail();
    mainThreadDecodes = 0;
    const int shapesBefore = strip.shapeChanges();
    std::vector<double> frames;
    for (auto _ : state) {
        const double end = rail.property("contentWidth").toDouble() - rail.width();
        const double next = std::min(rail.property("contentX").toDouble() + kScrollStep, end);
        const double seconds = strip.frame([&] { rail.setProperty("contentX", next); });
        state.SetIterationTime(seconds);
        frames.push_back(seconds * 1000);
        if (next >= end && strip.state().records().size() >= static_cast<std::size_t>(kRecordCount)) {
            state.PauseTiming();
            (void)strip.frame([&] { rail.setProperty("contentX", 0.0); });
            state.ResumeTiming();
        }
    }
    state.counters["p95Ms"] = percentile(frames, 0.95);
    state.counters["maxMs"] = percentile(frames, 1.0);
    state.counters["framesOver50Ms"] =
        static_cast<double>(std::count_if(frames.begin(), frames.end(), [](double ms) { return ms > 50; }));
    state.counters["mainThreadDecodes"] = mainThreadDecodes.load();
    state.counters["shapeChanges"] = strip.shapeChanges() - shapesBefore;
    state.counters["cards"] = static_cast<double>(strip.state().records().size());
    strip.hide();
}
BENCHMARK(ClotheslineScroll)
    ->Name("ClotheslineScroll/600")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1300);

} // namespace
} // namespace tavrilune
