// The dropdown on a real store and a real persistence queue. The search reload runs
// offscreen; the frame benchmarks draw a 320 × 440 window with the software renderer
// on the X server of scripts/x11-session and stop at its first presented frame.
//
//   DropdownSearchReload/N: N records (20 % favourites, 10 % images), their search keys
//     read; from the applied search changing to "ab" until the image tab, the third,
//     holds its first page.
//   DropdownFirstSearch/N: the same records, their keys not read, the dropdown shown with
//     its first pages; "ab" typed, the search pause passing for real while the keystroke
//     has the keys read, then as above from the applied search to the image tab's page.
//   DropdownOpenFirstFrame: 600 text rows loaded; from show() to the first frame.
//   DropdownFavouritesFirstFrame/600: 600 text favourites of 1 to 8 lines under 4
//     folders; from the records being applied to the first frame.
//   DropdownFavouritesAppend/560: 40 cards appended to 560, laid out and drawn.

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <benchmark/benchmark.h>

#include "app/panels/dropdown/MenuBarDropdownContent.h"
#include "app/panels/dropdown/MenuBarDropdownSession.h"
#include "app/platform/ThemeApplier.h"
#include "app/platform/fake/FakeLoginItemService.h"
#include "app/platform/fake/ManualScheduler.h"
#include "app/platform/linux/QtMainExecutor.h"
#include "app/platform/linux/QtScheduler.h"
#include "app/state/AppState.h"
#include "bench/BenchmarkDatabase.h"
#include "bench/SharedFixtures.h"
#include "core/support/fake/ManualClock.h"
#include "tests/support/ClipboardRecordFixture.h"

namespace tavrilune {
namespace {

using Clocked = std::chrono::steady_clock;

double secondsSince(Clocked::time_point start) { return std::chrono::duration<double>(Clocked::now() - start).count(); }

// Offscreen unless a display is there to draw on.
QGuiApplication& application() {
    static int argc = 1;
    static char name[] = "DropdownBench";
    static char* argv[] = {name, nullptr};
    return bench::shared<QGuiApplication>("application", [] {
        ::setenv("QT_QUICK_BACKEND", "software", 1);
        if (std::getenv("DISPLAY") == nullptr) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        }
        return std::make_unique<QGuiApplication>(argc, argv);
    });
}

class NoThemes final : public ThemeApplier {
public:
    void applyTheme(AppTheme, const std::optional<ThemeSurfaceSolidityMap>&) override {}
};

// Spins the event loop until `done` holds. It sleeps until an event comes: with a time
// limit processEvents returns at once when nothing is pending, and the spinning thread
// would take the processor from the persistence queue it waits for.
void runUntil(const std::function<bool()>& done) {
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

// Runs the event loop for `seconds` of real time, idle between events as the program is
// while someone types.
void wait(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

// A store on a generated history with Qt's event loop delivering its completions.
class Store {
public:
    enum class Keys { read, unread };

    Store(std::size_t count, bench::RecordMix mix, Keys keys = Keys::read) : database_(count, mix) {
        application();
        // As a search typed earlier would have left them, so that the searches timed find
        // every key in memory.
        if (keys == Keys::read) {
            database_.store().prepareSearchKeys();
        }
        AppState::Services services{[folder = database_.folder()] { return folder; },
                                    std::make_shared<PosixFileSystem>(),
                                    std::make_shared<SystemClock>(),
                                    std::make_shared<RandomUuidSource>(),
                                    std::make_shared<QtMainExecutor>(),
                                    std::make_shared<QtScheduler>(),
                                    themes_,
                                    AppState::threadPoolRunner(),
                                    [](DiagnosticLogLevel, DiagnosticLogCategory, std::string_view) {}};
        state_ = std::make_unique<AppState>(std::make_shared<FakeLoginItemService>(), std::move(services));
        state_->databasePersistence().adoptSQLiteStore(database_.takeStore());
    }

    AppState& state() { return *state_; }

private:
    NoThemes themes_;
    bench::BenchmarkDatabase database_;
    std::unique_ptr<AppState> state_;
};

// The dropdown's model and view over a store; the search debounce on a manual clock.
class Dropdown {
public:
    Dropdown(AppState& state, MenuBarDropdownModel::PageFetcher fetcher = {}) {
        root_.reset(MenuBarDropdownContent::make(
            engine_, {state, session_, debounce_, clock_, std::move(fetcher), nullptr, nullptr, nullptr, nullptr}, {}));
        model_ = root_->property("panel").value<MenuBarDropdownModel*>();
        // Its lists load from the view's first showing on.
        model_->panelVisibilityChanged(true);
        window_.resize(320, 440);
        root_->setParentItem(window_.contentItem());
        root_->setSize({320, 440});
        QObject::connect(&window_, &QQuickWindow::frameSwapped, [this] { ++frames_; });
    }
    ~Dropdown() {
        window_.hide();
        root_.reset();
    }

    MenuBarDropdownModel& model() { return *model_; }
    QQuickWindow& window() { return window_; }
    // Applies the search at once, as the end of the pause would.
    void search(const std::string& text) {
        model_->setSearchText(text);
        debounce_->advance(MenuBarDropdownModel::searchDebounceSeconds);
    }
    // Waits for the next frame the window presents; one is asked for, so that a change
    // that alters no pixel still ends the wait.
    void waitForFrame() {
        const int before = frames_;
        window_.update();
        runUntil([&] { return frames_ > before; });
    }
    bool imagesLoaded(std::uint64_t after) const {
        const PagedRecords& images = model_->page(PagedTab::images);
        return images.loadID > after && !images.isLoading;
    }

private:
    QQmlEngine engine_;
    MenuBarDropdownSession session_;
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>(Date::fromSecondsSince1970(1'700'000'000));
    std::shared_ptr<ManualScheduler> debounce_ = std::make_shared<ManualScheduler>(clock_);
    QQuickWindow window_;
    std::unique_ptr<QQuickItem> root_;
    MenuBarDropdownModel* model_ = nullptr;
    int frames_ = 0;
};

// The model alone: the lists' delegates are the frame benchmarks' business.
class DropdownModel {
public:
    explicit DropdownModel(AppState& state)
        : model_({state, session_, debounce_, clock_, {}, nullptr, nullptr, nullptr, nullptr}, {}) {
        model_.panelVisibilityChanged(true);
    }

    MenuBarDropdownModel& model() { return model_; }
    void search(const std::string& text) {
        model_.setSearchText(text);
        applySearch();
    }
    // Ends the search pause at once.
    void applySearch() { debounce_->advance(MenuBarDropdownModel::searchDebounceSeconds); }
    bool imagesLoaded(std::uint64_t after) const {
        const PagedRecords& images = model_.page(PagedTab::images);
        return images.loadID > after && !images.isLoading;
    }

private:
    MenuBarDropdownSession session_;
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>(Date::fromSecondsSince1970(1'700'000'000));
    std::shared_ptr<ManualScheduler> debounce_ = std::make_shared<ManualScheduler>(clock_);
    MenuBarDropdownModel model_;
};

void DropdownSearchReload(benchmark::State& benchmarkState) {
    Store store(static_cast<std::size_t>(benchmarkState.range(0)), {10, 0.2});
    DropdownModel dropdown(store.state());
    runUntil([&] { return dropdown.imagesLoaded(0); });
    for (auto _ : benchmarkState) {
        std::uint64_t before = dropdown.model().page(PagedTab::images).loadID;
        if (!dropdown.model().appliedQuery().empty()) {
            dropdown.search("");
            runUntil([&] { return dropdown.imagesLoaded(before); });
            before = dropdown.model().page(PagedTab::images).loadID;
        }
        const auto start = Clocked::now();
        dropdown.search("ab");
        runUntil([&] { return dropdown.imagesLoaded(before); });
        benchmarkState.SetIterationTime(secondsSince(start));
    }
}
BENCHMARK(DropdownSearchReload)->Arg(10'000)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond);

// One search per store, the first: a fresh store for each.
void DropdownFirstSearch(benchmark::State& benchmarkState) {
    Store store(static_cast<std::size_t>(benchmarkState.range(0)), {10, 0.2}, Store::Keys::unread);
    DropdownModel dropdown(store.state());
    runUntil([&] { return dropdown.imagesLoaded(0); });
    for (auto _ : benchmarkState) {
        const std::uint64_t before = dropdown.model().page(PagedTab::images).loadID;
        dropdown.model().setSearchText("ab");
        wait(MenuBarDropdownModel::searchDebounceSeconds);
        const auto start = Clocked::now();
        dropdown.applySearch();
        runUntil([&] { return dropdown.imagesLoaded(before); });
        benchmarkState.SetIterationTime(secondsSince(start));
    }
}
BENCHMARK(DropdownFirstSearch)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void DropdownOpenFirstFrame(benchmark::State& benchmarkState) {
    Store store(1'000, {0, 0});
    Dropdown dropdown(store.state());
    dropdown.model().setSelectedTab(MenuBarDropdownTab::text);
    runUntil([&] { return dropdown.imagesLoaded(0); });
    while (dropdown.model().page(PagedTab::text).records.size() < DropdownPaging::maxLoadedRecords) {
        const std::size_t loaded = dropdown.model().page(PagedTab::text).records.size();
        dropdown.model().loadNextPage(static_cast<int>(PagedTab::text));
        runUntil([&] {
            const PagedRecords& text = dropdown.model().page(PagedTab::text);
            return text.records.size() > loaded && !text.isLoading;
        });
    }
    for (auto _ : benchmarkState) {
        const auto start = Clocked::now();
        dropdown.window().show();
        dropdown.waitForFrame();
        benchmarkState.SetIterationTime(secondsSince(start));
        dropdown.window().hide();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(DropdownOpenFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// Favourite pages made here and answered at once: `count` text favourites of 1 to 8
// lines from position `from`.
HistoryPage favouritesPage(std::size_t from, std::size_t count) {
    HistoryPage page;
    RandomUuidSource ids;
    for (std::size_t n = from; n < from + count; ++n) {
        std::string text = "收藏 " + std::to_string(n);
        for (std::size_t line = 0; line < n % 8; ++line) {
            text += "\n第 " + std::to_string(line + 2) + " 行：一段用来占位的收藏文本";
        }
        ClipboardRecord record = testing::recordFixture(ids.next(), ClipboardKind::text, text, text);
        record.favoritedAt = Date::fromSecondsSince1970(1'700'000'000 - static_cast<double>(n));
        page.records.push_back(std::move(record));
    }
    page.hasMore = true;
    page.nextCursor = HistoryCursor{Date{}, page.records.back().id, static_cast<std::int64_t>(from + count), {}};
    return page;
}

// The favourites tab on a store with 4 folders; every favourites request is answered
// with the page the benchmark hands `next`.
class FavouritesFixture {
public:
    FavouritesFixture() : store_(10, {0, 0}) {
        for (int n = 0; n < 4; ++n) {
            (void)store_.state().createGroup("收藏夹 " + std::to_string(n), n, {}, false);
        }
        runUntil([&] { return store_.state().groups().size() == 4; });
        dropdown_ = std::make_unique<Dropdown>(
            store_.state(), [this](HistoryQuery query, std::stop_token stop, PersistenceCompletion<HistoryPage> done) {
                if (!query.favoritesOnly) {
                    store_.state().databasePersistence().fetchHistoryPage(query, stop, std::move(done));
                    return;
                }
                done(PersistenceResult<HistoryPage>::success(next ? *next : HistoryPage{}));
            });
        runUntil([&] { return dropdown_->imagesLoaded(0); });
        dropdown_->window().show();
        dropdown_->waitForFrame();
    }

    // Loads the favourites page anew (or appends to it) with `page`.
    void load(HistoryPage page, bool reset) {
        next = std::move(page);
        (void)MenuBarDropdownModel::loadPage(QPointer<MenuBarDropdownModel>(&dropdown_->model()), PagedTab::favorites,
                                             reset, {});
    }

    Dropdown& dropdown() { return *dropdown_; }
    std::optional<HistoryPage> next;

private:
    Store store_;
    std::unique_ptr<Dropdown> dropdown_;
};

void DropdownFavouritesFirstFrame(benchmark::State& benchmarkState) {
    FavouritesFixture fixture;
    const auto count = static_cast<std::size_t>(benchmarkState.range(0));
    for (auto _ : benchmarkState) {
        fixture.load(HistoryPage{}, true);
        fixture.dropdown().waitForFrame();
        const auto start = Clocked::now();
        fixture.load(favouritesPage(0, count), true);
        fixture.dropdown().waitForFrame();
        benchmarkState.SetIterationTime(secondsSince(start));
    }
}
BENCHMARK(DropdownFavouritesFirstFrame)->Arg(600)->UseManualTime()->Unit(benchmark::kMillisecond);

void DropdownFavouritesAppend(benchmark::State& benchmarkState) {
    FavouritesFixture fixture;
    const auto count = static_cast<std::size_t>(benchmarkState.range(0));
    for (auto _ : benchmarkState) {
        fixture.load(favouritesPage(0, count), true);
        fixture.dropdown().waitForFrame();
        const auto start = Clocked::now();
        fixture.load(favouritesPage(count, 40), false);
        fixture.dropdown().waitForFrame();
        benchmarkState.SetIterationTime(secondsSince(start));
    }
}
BENCHMARK(DropdownFavouritesAppend)->Arg(560)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tavrilune
