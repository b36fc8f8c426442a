// The history model on a real store: 100,000 records from the store benchmark's
// generator in SQLite, a real persistence queue and Qt's event loop (offscreen), record
// limit 100,000. Nothing has read the search keys before the first search is typed. Each
// benchmark reports the whole path it names and, as viewModel_ms, the part from the
// store's publishing to the list model holding the result. The typed query ends where
// the user's wait ends: the drawer's rail of cards (1920 x 245, the software Qt Quick
// backend) laid out and drawn with the first screenful of results.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <benchmark/benchmark.h>

#include "app/clipboard/ClipboardCoordinator.h"
#include "app/panels/history/HistoryModule.h"
#include "app/panels/history/HistoryPanelStoreForwarding.h"
#include "app/panels/history/HistoryPanelViewModel.h"
#include "app/platform/fake/FakeLoginItemService.h"
#include "app/platform/fake/FakeWindowServer.h"
#include "app/platform/fake/ManualScheduler.h"
#include "app/platform/linux/DesktopUrlOpener.h"
#include "app/platform/linux/QtMainExecutor.h"
#include "app/platform/linux/QtScheduler.h"
#include "app/state/AppState.h"
#include "bench/BenchmarkDatabase.h"
#include "bench/SharedFixtures.h"
#include "core/clipboard/Pasteboard.h"
#include "core/support/fake/ManualClock.h"
#include "tests/support/ClipboardRecordFixture.h"

namespace tavrilune {
namespace {

using Clocked = std::chrono::steady_clock;

double millisecondsSince(Clocked::time_point start) {
    return std::chrono::duration<double, std::milli>(Clocked::now() - start).count();
}

QGuiApplication& application() {
    static int argc = 1;
    static char name[] = "HistoryViewModelBench";
    static char* argv[] = {name, nullptr};
    return bench::shared<QGuiApplication>("application", [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("QT_QUICK_BACKEND", "software", 1);
        ::setenv("QT_SCALE_FACTOR", "1", 1);
        return std::make_unique<QGuiApplication>(argc, argv);
    });
}

// Nothing is copied here: the clipboard only has to exist.
class EmptyPasteboard final : public Pasteboard {
public:
    std::int64_t changeCount() override { return 1; }
    std::vector<std::string> types() override { return {}; }
    std::optional<std::string> availableType(std::span<const std::string_view>) override { return std::nullopt; }
    std::size_t itemCount() override { return 0; }
    std::vector<std::string> itemTypes(std::size_t) override { return {}; }
    std::optional<PasteboardBytes> itemData(std::size_t, std::string_view) override { return std::nullopt; }
    std::optional<PasteboardBytes> data(std::string_view) override { return std::nullopt; }
    std::optional<std::string> string(std::string_view) override { return std::nullopt; }
    std::optional<std::vector<std::string>> fileURLPaths() override { return std::nullopt; }
    void clearContents() override {}
    bool writeItems(const std::vector<PasteboardItem>&) override { return false; }
    bool writeFileURLs(const std::vector<std::string>&) override { return false; }
    bool writeImage(const PasteboardImage&) override { return false; }
};

class NoThemes final : public ThemeApplier {
public:
    void applyTheme(AppTheme, const std::optional<ThemeSurfaceSolidityMap>&) override {}
};

// The drawer's strip of cards over the model's list, as the card benchmark lays it out,
// holding its cards as the drawer does: slots reused, two cards made ahead of each edge.
const QByteArray kRail = R"(
import QtQuick
import Tavrilune.History

ListView {
    property var items: null
    anchors.fill: parent
    orientation: ListView.Horizontal
    spacing: 12
    leftMargin: 20; rightMargin: 20
    cacheBuffer: 2 * (176 + 12)
    reuseItems: true
    model: items
    delegate: HistoryCard {
        objectName: "railCard"
        y: 22; width: 176; height: 176
        card: model.card
        itemCase: model.itemCase
        groupColors: model.groupColors ?? []
        checkState: model.checkState
    }
}
)";

// Spins the event loop until `done` holds.
void runUntil(const std::function<bool()>& done) {
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

// Lets the store finish what a step left queued (totals, folders, image sizes, the
// settings saved after a change), so that the next step is not measured waiting behind it.
void quiesce(AppState& state) {
    runUntil([&] { return !state.pendingHistoryQuery() && !state.hasPendingSettingsSave(); });
    for (int round = 0; round < 3; ++round) {
        (void)state.databasePersistence().isUsingSQLite();
        QCoreApplication::processEvents();
    }
}

// One store on the generated history with a card panel's model on it. The search
// debounce runs on a manual clock, so that a benchmark can end the 0.22 s wait at once;
// everything else runs on Qt's event loop.
class Fixture {
public:
    explicit Fixture(std::size_t count) : database_(count) {
        application();
        AppState::Services services{[folder = database_.folder()] { return folder; },
                                    std::make_shared<PosixFileSystem>(),
                                    std::make_shared<SystemClock>(),
                                    std::make_shared<RandomUuidSource>(),
                                    std::make_shared<QtMainExecutor>(),
                                    std::make_shared<QtScheduler>(),
                                    themes_,
                                    AppState::threadPoolRunner(),
                                    [](DiagnosticLogLevel, DiagnosticLogCategory, std::string_view) {}};
        files_ = services.fileSystem;
        state_ = std::make_unique<AppState>(std::make_shared<FakeLoginItemService>(), std::move(services));
        state_->databasePersistence().adoptSQLiteStore(database_.takeStore());
        // The generated records are years old and fill more than the default text budget:
        // nothing but the record limit may evict.
        state_->updateSettings([](AppSettings& settings) {
            settings.historyLimits.retentionDays = 0;
            settings.historyLimits.maximumRecordCount = 100'000;
            settings.historyLimits.maximumTotalTextBytes = ClipboardHistoryLimits::maximumTotalTextBytesBound;
        });
        clipboard_ = std::make_unique<ClipboardCoordinator>(
            ClipboardCoordinator::Dependencies{std::make_shared<EmptyPasteboard>(),
                                               std::make_shared<FakeWindowServer>(), debounce_, debounceClock_, files_},
            std::nullopt, [](DiagnosticLogLevel, std::string_view) {});
        (void)state_->refreshHistoryPage(std::nullopt);
        runUntil([this] { return !state_->records().empty(); });

        // Connected before the panel's forwarding, so that it sees the publishing first.
        QObject::connect(state_.get(), &AppState::recordsChanged, [this] {
            if (!published_) {
                published_ = Clocked::now();
            }
        });
        model_ = std::make_unique<HistoryPanelViewModel>(
            *state_,
            HistoryPanelViewModel::Services{debounce_, debounceClock_, Calendar::current(), *clipboard_, files_,
                                            std::make_shared<DesktopUrlOpener>()},
            HistoryPanelViewModel::Callbacks{});
        QObject::connect(model_.get(), &HistoryPanelViewModel::displayedItemsChanged, [this] {
            if (published_) {
                viewModelMilliseconds_ = millisecondsSince(*published_);
            }
        });
        forwarding_ = std::make_unique<HistoryPanelStoreForwarding>(*state_, *model_);
        forwarding_->viewAppeared();
        makeRail();
        quiesce(*state_);
    }

    AppState& state() { return *state_; }
    HistoryPanelViewModel& model() { return *model_; }
    ManualScheduler& debounce() { return *debounce_; }

    void startMeasuring() {
        published_.reset();
        viewModelMilliseconds_ = 0;
    }
    double viewModelMilliseconds() const { return viewModelMilliseconds_; }
    // The first search's time, once it has been timed.
    std::optional<double> firstSearchMilliseconds;

    // Lays out and draws the rail as the next frame would; the cards it shows. Slots kept
    // for reuse are hidden from drawing but stay visible items, so the cards are counted
    // by the list's indices.
    int drawRail() {
        benchmark::DoNotOptimize(window_.grabWindow());
        const double contentX = rail_->property("contentX").toDouble();
        int shown = 0;
        for (int index = 0; index < rail_->property("count").toInt(); ++index) {
            QQuickItem* card = nullptr;
            QMetaObject::invokeMethod(rail_.get(), "itemAtIndex", Q_RETURN_ARG(QQuickItem*, card), Q_ARG(int, index));
            if (card == nullptr) {
                continue;
            }
            const double left = card->x() - contentX;
            if (left >= window_.width()) {
                break;
            }
            shown += left + card->width() > 0 ? 1 : 0;
        }
        return shown;
    }

private:
    void makeRail() {
        HistoryModule::install(engine_);
        QQmlComponent component(&engine_);
        component.setData(kRail, QUrl(QStringLiteral("qrc:/bench/Rail.qml")));
        rail_.reset(qobject_cast<QQuickItem*>(component.create()));
        if (!rail_) {
            qFatal("%s", qPrintable(component.errorString()));
        }
        rail_->setProperty("items", QVariant::fromValue(static_cast<QObject*>(model_->itemList())));
        rail_->setParentItem(window_.contentItem());
        window_.resize(1920, 245);
        window_.setColor(Qt::white);
        window_.show();
        (void)drawRail();
    }

    bench::BenchmarkDatabase database_;
    NoThemes themes_;
    std::shared_ptr<FileSystem> files_;
    std::shared_ptr<ManualClock> debounceClock_ = std::make_shared<ManualClock>();
    std::shared_ptr<ManualScheduler> debounce_ = std::make_shared<ManualScheduler>(debounceClock_);
    std::unique_ptr<AppState> state_;
    std::unique_ptr<ClipboardCoordinator> clipboard_;
    std::unique_ptr<HistoryPanelViewModel> model_;
    std::unique_ptr<HistoryPanelStoreForwarding> forwarding_;
    QQmlEngine engine_;
    QQuickWindow window_;
    std::unique_ptr<QQuickItem> rail_;
    std::optional<Clocked::time_point> published_;
    double viewModelMilliseconds_ = 0;
};

Fixture& fixture(std::size_t count = 100'000) {
    // The rail's engine and window need the application first.
    application();
    return bench::shared<Fixture>("fixture " + std::to_string(count),
                                  [count] { return std::make_unique<Fixture>(count); });
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Runs the event loop for `seconds` of real time, idle between events as the program is
// while someone types.
void wait(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

// The planted word, whole and without its last letter, in turn: two different searches,
// as when someone types, so the store's remembered ranking never answers. The time runs
// from the end of the debounce to the rail laid out and drawn with the first screenful
// of the new results (cards_shown of them); modelHolds_ms is the median time until the
// list model holds them, allCards_ms until it holds all of the first page's 200.
// firstSearch_ms is the first search of the history: its keystroke has the store start
// reading the search keys, and the debounce's 0.22 s pass for real before it applies.
void HistoryViewModelTypedQuery(benchmark::State& state) {
    Fixture& data = fixture(static_cast<std::size_t>(state.range(0)));
    std::vector<double> viewModel;
    std::vector<double> modelHolds;
    std::vector<double> allCards;
    int shown = 0;
    bool whole = false;
    for (auto _ : state) {
        whole = !whole;
        const std::string_view word = bench::kSearchWord;
        const std::string text(whole ? word : word.substr(0, word.size() - 1));
        data.model().setSearchText(text);
        const bool first = !data.firstSearchMilliseconds;
        if (first) {
            wait(HistoryPanelViewModel::searchDebounceSeconds);
        }
        data.startMeasuring();
        const Clocked::time_point start = Clocked::now();
        data.debounce().advance(HistoryPanelViewModel::searchDebounceSeconds);
        runUntil([&] { return data.state().loadedHistoryQuery().query == text && data.viewModelMilliseconds() > 0; });
        modelHolds.push_back(millisecondsSince(start));
        shown = data.drawRail();
        state.SetIterationTime(millisecondsSince(start) / 1000);
        if (first) {
            data.firstSearchMilliseconds = millisecondsSince(start);
        }
        viewModel.push_back(data.viewModelMilliseconds());
        runUntil([&] {
            return data.model().displayedItems().size() >=
                       static_cast<std::size_t>(HistoryPanelViewModel::firstPageLimit) ||
                   !data.state().historyHasMore();
        });
        allCards.push_back(millisecondsSince(start));
        quiesce(data.state());
    }
    state.counters["viewModel_ms"] = median(viewModel);
    state.counters["modelHolds_ms"] = median(modelHolds);
    state.counters["allCards_ms"] = median(allCards);
    state.counters["cards"] = static_cast<double>(data.model().displayedItems().size());
    state.counters["cards_shown"] = shown;
    state.counters["firstSearch_ms"] = data.firstSearchMilliseconds.value_or(0);
    data.model().clearSearch(true);
    runUntil([&] { return data.state().loadedHistoryQuery().query.empty(); });
}
BENCHMARK(HistoryViewModelTypedQuery)->Arg(10'000)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond);

void HistoryViewModelInsert(benchmark::State& state) {
    Fixture& data = fixture();
    while (data.state().records().size() < AppState::historyWindowLimit && data.state().historyHasMore()) {
        const std::size_t before = data.state().records().size();
        (void)data.state().loadMoreHistoryPage();
        runUntil([&] { return data.state().records().size() != before; });
    }
    quiesce(data.state());
    data.model().moveSelection(3);
    const std::optional<HistoryPanelItemID> selected = data.model().selectedItemID();
    std::vector<double> viewModel;
    int n = 0;
    for (auto _ : state) {
        const std::string text = fmt::format("bench insert {} {}", ++n, Clocked::now().time_since_epoch().count());
        data.startMeasuring();
        const Clocked::time_point start = Clocked::now();
        (void)data.state().insertClipboardPayload(ClipboardPayload::text(text), std::nullopt, std::nullopt,
                                                  std::stop_token());
        runUntil([&] {
            const auto& items = data.model().displayedItems();
            return !items.empty() && items.front().asRecord() && items.front().asRecord()->text == text;
        });
        state.SetIterationTime(millisecondsSince(start) / 1000);
        viewModel.push_back(data.viewModelMilliseconds());
        quiesce(data.state());
        if (data.model().selectedItemID() != selected) {
            fmt::print(stderr, "insert {}: the selection moved from {} to {}\n", n,
                       selected ? itemKey(*selected).toStdString() : "none", data.model().selectedKey().toStdString());
            state.SkipWithError("the selection moved");
            break;
        }
    }
    std::sort(viewModel.begin(), viewModel.end());
    state.counters["viewModel_ms"] = viewModel.empty() ? 0 : viewModel[viewModel.size() / 2];
    state.counters["window"] = static_cast<double>(data.state().records().size());
}
BENCHMARK(HistoryViewModelInsert)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond);

// A window republished with one new record on top, ten of its records 1 MiB texts:
// the rebuild against the cards shown and the list model's update.
void HistoryViewModelRebuild(benchmark::State& state) {
    application();
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    bench::Generator generate(7);
    std::vector<ClipboardRecord> before;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string text =
            i % (count / 10) == 0 ? std::string(1 << 20, 'a' + static_cast<char>(i % 26)) : generate.text();
        before.push_back(testing::recordFixture(generate.uuid(), ClipboardKind::text, bench::preview(text), text,
                                                std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                Date::fromSecondsSince1970(1e9 - double(i))));
    }
    std::vector<ClipboardRecord> after(before.begin(), before.end() - 1);
    after.insert(after.begin(), testing::recordFixture(generate.uuid(), ClipboardKind::text, "new", "new"));

    const ManualClock clock;
    const Calendar calendar = Calendar::current();
    HistoryPanelItems::Input input;
    std::unique_ptr<HistoryItemListModel> kept;
    for (auto _ : state) {
        state.PauseTiming();
        kept.reset();
        auto list = std::make_unique<HistoryItemListModel>();
        input.records = before;
        list->apply(HistoryPanelItems::rebuilt(input, clock, calendar, list->items()));
        input.records = after;
        state.ResumeTiming();
        list->apply(HistoryPanelItems::rebuilt(input, clock, calendar, list->items()));
        benchmark::DoNotOptimize(list->items().data());
        // Destroyed when the clock is stopped again.
        kept = std::move(list);
    }
}
BENCHMARK(HistoryViewModelRebuild)->Arg(600)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tavrilune
