// The card drawer as a user holds an arrow key in it, in a private X server (run under
// scripts/x11-session with QT_QUICK_BACKEND=software): a real drawer 1920 × 245 along
// the bottom of the screen holding the card panel's view over a real store on SQLite
// with 10,000 records (a third of them pictures of 1 to 12 megapixels), 8 folders and
// 20 todos.
//
// HistorySelectionMoves/10000: the drawer is shown as the history key shows it, then
// Right is pressed 200 times, one press every 10 ms (a key held at 100 a second), and
// the drawer is hidden again. Every iteration is one such showing; the later ones come
// after the drawer was closed. Each press is timed from the moment it was due: until it
// was handled (handledP95Ms: how long a press waited behind earlier work) and until the
// first frame on screen after it (shownP95Ms, the iteration's time). Targets, in every
// iteration: handledP95Ms under 16 (one frame), and resident memory growth under 10 MB,
// both after the presses (rssGrowthMB) and after the drawer is hidden (rssAfterCloseMB),
// each less the memory before the showing. The first showing also fills the bounded
// caches (pictures, glyphs, shadows): its figures are the rssFirst counters. The other
// counters tell the slowest press, the most card delegates alive at once and how many
// pictures were decoded on the main thread (none).

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <benchmark/benchmark.h>

#include "bench/HistoryBenchSupport.h"
#include "bench/SharedFixtures.h"

namespace tavrilune {
namespace {

using namespace bench;

constexpr int kRecords = 10'000;
constexpr int kPresses = 200;
constexpr qint64 kPressIntervalNs = 10'000'000;

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Runs the event loop for `nanoseconds`.
void runFor(qint64 nanoseconds) {
    QElapsedTimer timer;
    timer.start();
    runUntil([&] { return timer.nsecsElapsed() >= nanoseconds; });
}

class Drawer final : public HistoryBenchDrawer {
public:
    Drawer() : HistoryBenchDrawer("tavrilune-selection-bench", kRecords), root_(makeCardPanel()) {
        // Built and shown once, as the program prewarms it.
        (void)show();
        hide();
    }

    int aliveCards() {
        QQuickItem& rail = *root_->findChild<QQuickItem*>(QStringLiteral("railList"));
        int count = 0;
        for (QQuickItem* item : rail.property("contentItem").value<QQuickItem*>()->childItems()) {
            count += item->objectName() == QLatin1String("railCard") && item->isVisible() ? 1 : 0;
        }
        return count;
    }

    // As the window system hands a key to the drawer.
    void pressRight() {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QCoreApplication::sendEvent(&window(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
        QCoreApplication::sendEvent(&window(), &release);
    }

private:
    QQuickItem* root_;
};

struct Showing {
    std::vector<double> handled;
    std::vector<double> shown;
    double growth = 0;
    double afterClose = 0;
};

// One showing of the drawer with the presses; every time in milliseconds.
Showing holdRight(Drawer& drawer, int& mostCards) {
    Showing showing;
    runFor(300'000'000);
    const double before = residentMegabytes();
    (void)drawer.show();
    runFor(300'000'000);

    std::vector<qint64> swaps;
    QElapsedTimer clock;
    clock.start();
    const auto connection =
        QObject::connect(&drawer.window(), &QQuickWindow::frameSwapped, [&] { swaps.push_back(clock.nsecsElapsed()); });
    std::vector<qint64> due;
    std::vector<qint64> handled;
    const qint64 start = clock.nsecsElapsed() + kPressIntervalNs;
    for (int press = 0; press < kPresses; ++press) {
        due.push_back(start + press * kPressIntervalNs);
        runUntil([&] { return clock.nsecsElapsed() >= due.back(); });
        drawer.pressRight();
        handled.push_back(clock.nsecsElapsed());
        mostCards = std::max(mostCards, drawer.aliveCards());
    }
    runUntil([&] { return !swaps.empty() && swaps.back() > handled.back(); });
    runFor(300'000'000);
    QObject::disconnect(connection);
    for (std::size_t press = 0; press < due.size(); ++press) {
        const auto frame = std::upper_bound(swaps.begin(), swaps.end(), handled[press]);
        showing.handled.push_back(static_cast<double>(handled[press] - due[press]) / 1e6);
        showing.shown.push_back(static_cast<double>(*frame - due[press]) / 1e6);
    }
    showing.growth = residentMegabytes() - before;

    drawer.hide();
    runFor(500'000'000);
    showing.afterClose = residentMegabytes() - before;
    return showing;
}

void HistorySelectionMoves(benchmark::State& state) {
    application();
    Drawer& drawer = bench::shared<Drawer>("drawer", [] { return std::make_unique<Drawer>(); });
    std::vector<Showing> showings;
    int mostCards = 0;
    mainThreadDecodes = 0;
    for (auto _ : state) {
        showings.push_back(holdRight(drawer, mostCards));
        state.SetIterationTime(percentile(showings.back().shown, 0.95) / 1000);
    }
    double handledP95 = 0;
    double shownP95 = 0;
    double slowest = 0;
    double growth = 0;
    double afterClose = 0;
    for (std::size_t n = 0; n < showings.size(); ++n) {
        handledP95 = std::max(handledP95, percentile(showings[n].handled, 0.95));
        shownP95 = std::max(shownP95, percentile(showings[n].shown, 0.95));
        slowest = std::max(slowest, percentile(showings[n].shown, 1.0));
        if (n > 0) {
            growth = std::max(growth, showings[n].growth);
            afterClose = std::max(afterClose, showings[n].afterClose);
        }
    }
    state.counters["handledP95Ms"] = handledP95;
    state.counters["shownP95Ms"] = shownP95;
    state.counters["maxMs"] = slowest;
    state.counters["rssFirstGrowthMB"] = showings.front().growth;
    state.counters["rssFirstAfterCloseMB"] = showings.front().afterClose;
    state.counters["rssGrowthMB"] = growth;
    state.counters["rssAfterCloseMB"] = afterClose;
    state.counters["maxCards"] = mostCards;
    state.counters["mainThreadDecodes"] = mainThreadDecodes.load();
    state.counters["records"] = static_cast<double>(drawer.state().historyTotalCount());
}
BENCHMARK(HistorySelectionMoves)
    ->Name("HistorySelectionMoves/10000")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(4);

} // namespace
} // namespace tavrilune
