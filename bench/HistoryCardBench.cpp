// The card rail as the history panel will hold it: a horizontal ListView of 600 mixed
// HistoryCards (records of every kind, ten texts of 1 MiB, todos, QR codes and folders;
// pictures already in the preview cache) at 1440 × 220, offscreen with the software
// Qt Quick backend. Targets: the first screenful created and drawn within 40 ms
// (median), one more card scrolled in (a delegate and a frame) within 8 ms, a theme
// switch redrawn within 30 ms. Counting the characters of one 1 MiB text, which a card
// does once per record and content, is measured on its own.

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <benchmark/benchmark.h>

#include "app/imaging/FileThumbnailCache.h"
#include "app/imaging/ImagePreviewCache.h"
#include "app/panels/design/PanelThemeController.h"
#include "app/panels/history/HistoryCardValues.h"
#include "app/panels/history/HistoryItemListModel.h"
#include "app/panels/history/HistoryModule.h"
#include "app/platform/fake/FakeApplicationIcons.h"
#include "app/platform/linux/QtMainExecutor.h"
#include "bench/RecordGenerator.h"
#include "bench/SharedFixtures.h"
#include "core/support/fake/ManualClock.h"
#include "tests/support/ClipboardRecordFixture.h"

namespace tavrilune {
namespace {

constexpr int kCardCount = 600;
constexpr int kPictureCount = 12;
constexpr double kCardStep = 176 + 12;

QApplication& application() {
    static int argc = 1;
    static char name[] = "HistoryCardBench";
    static char* argv[] = {name, nullptr};
    return bench::shared<QApplication>("application", [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("QT_QUICK_BACKEND", "software", 1);
        ::setenv("QT_SCALE_FACTOR", "1", 1);
        return std::make_unique<QApplication>(argc, argv);
    });
}

QString picturePath(int n) { return QStringLiteral("/bench/picture-%1.png").arg(n); }

const QString kCodePath = QStringLiteral("/bench/code.png");

// A picture of a few bands, different for each path.
QImage picture(const QString& path, int maxPixelSize) {
    QImage image(1600, 1000, QImage::Format_RGB32);
    const int seed = static_cast<int>(qHash(path) % 200);
    QPainter painter(&image);
    for (int band = 0; band < 5; ++band) {
        painter.fillRect(0, band * 200, 1600, 200, QColor::fromHsv((seed + band * 47) % 360, 140, 220));
    }
    painter.end();
    return ImagePreviewCache::downsample(image, maxPixelSize);
}

// About 1 MiB of mixed English and Chinese text.
std::string megabyteText(bench::Generator& generator) {
    std::string text;
    while (text.size() < 1024 * 1024) {
        text += generator.text();
        text += '\n';
    }
    return text;
}

std::vector<HistoryPanelItem> mixedItems(const Clock& clock) {
    bench::Generator generator(28);
    std::vector<HistoryPanelItem> items;
    std::vector<ClipboardRecord> folderMembers;
    const Date now = clock.now();
    for (int n = 0; n < kCardCount; ++n) {
        const Date created = now.addingSeconds(-60.0 * n);
        const std::string source = bench::kSources[generator.below(std::size(bench::kSources))];
        const auto make = [&](ClipboardKind kind, std::string preview, std::optional<std::string> text,
                              std::optional<std::string> url, std::optional<std::string> image) {
            ClipboardRecord record =
                testing::recordFixture(generator.uuid(), kind, std::move(preview), std::move(text), std::move(url),
                                       std::move(image), source, std::nullopt, std::nullopt, created);
            if (generator.chance(0.2)) {
                record.favoritedAt = created;
            }
            return record;
        };
        if (n % 60 == 0) {
            const std::string text = megabyteText(generator);
            items.push_back(HistoryPanelItem::record(make(ClipboardKind::text, text.substr(0, 600), text, {}, {})));
            continue;
        }
        switch (n % 8) {
        case 0: {
            const std::string text = generator.text();
            items.push_back(HistoryPanelItem::record(make(ClipboardKind::text, text.substr(0, 600), text, {}, {})));
            break;
        }
        case 1: {
            const std::string link = generator.link();
            items.push_back(HistoryPanelItem::record(make(ClipboardKind::link, link, link, link, {})));
            break;
        }
        case 2:
            items.push_back(HistoryPanelItem::record(make(ClipboardKind::text, "#3478F6", "#3478F6", {}, {})));
            break;
        case 3:
            items.push_back(HistoryPanelItem::record(
                make(ClipboardKind::image, "图片", {}, {}, picturePath(n % kPictureCount).toStdString())));
            folderMembers.push_back(items.back().record().value());
            break;
        case 4: {
            const std::string files = generator.files();
            items.push_back(HistoryPanelItem::record(make(ClipboardKind::file, files, files, {}, {})));
            break;
        }
        case 5: {
            TodoItem todo;
            todo.id = generator.uuid();
            todo.title = generator.text().substr(0, 60);
            todo.categoryPath = "工作";
            todo.dueDate = now.addingSeconds(86400.0 * static_cast<double>(generator.below(5)) - 2 * 86400.0);
            todo.createdAt = created;
            items.push_back(HistoryPanelItem::todo(todo));
            break;
        }
        case 6:
            items.push_back(HistoryPanelItem::qrCode(
                {generator.uuid(), generator.link(), kCodePath.toStdString(), std::nullopt, created}));
            break;
        default: {
            folderMembers.push_back(make(ClipboardKind::text, "成员", "成员", {}, {}));
            const std::size_t take = std::min<std::size_t>(folderMembers.size(), 4);
            items.push_back(
                HistoryPanelItem::group({ClipboardGroup(generator.uuid(), "收藏夹 " + std::to_string(n), n, created),
                                         12,
                                         {folderMembers.end() - static_cast<long>(take), folderMembers.end()}}));
            break;
        }
        }
    }
    return items;
}

const QByteArray kRail = R"(
import QtQuick
import Tavrilune.History

ListView {
    property var items: null
    width: 1440; height: 220
    orientation: ListView.Horizontal
    spacing: 12
    leftMargin: 20; rightMargin: 20
    model: items
    delegate: HistoryCard {
        y: 22; width: 176; height: 176
        card: model.card
        itemCase: model.itemCase
        groupColors: model.groupColors ?? []
        checkState: model.checkState
    }
}
)";

// The rail, its model and the caches, made once for every benchmark.
class Rail {
public:
    static Rail& shared() {
        // The engine and the window need the application first.
        application();
        return bench::shared<Rail>("rail", [] { return std::make_unique<Rail>(); });
    }

    // Creates the rail and draws its first frame.
    void create() {
        root_.reset(qobject_cast<QQuickItem*>(component_->create()));
        root_->setProperty("items", QVariant::fromValue(static_cast<QObject*>(&model_)));
        root_->setParentItem(window_.contentItem());
        benchmark::DoNotOptimize(window_.grabWindow());
    }
    void destroy() {
        root_.reset();
        QCoreApplication::processEvents();
    }
    bool exists() const { return root_ != nullptr; }
    QQuickItem& root() { return *root_; }
    void draw() { benchmark::DoNotOptimize(window_.grabWindow()); }

    // Made through shared() only, so that the runs share one.
    Rail() {
        ImagePreviewCache::installShared(previews_);
        FileThumbnailCache::installShared(thumbnails_);
        for (int n = 0; n < kPictureCount; ++n) {
            previews_->preview(picturePath(n), 512);
            previews_->preview(picturePath(n), 160);
        }
        previews_->preview(kCodePath, 256);
        HistoryModule::install(engine_);
        component_ = std::make_unique<QQmlComponent>(&engine_);
        component_->setData(kRail, QUrl(QStringLiteral("qrc:/bench/Rail.qml")));
        if (component_->isError()) {
            qFatal("%s", qPrintable(component_->errorString()));
        }
        model_.setCardTime(clock_, Calendar("Asia/Shanghai"));
        std::vector<HistoryPanelItems::RebuiltItem> rebuilt;
        for (HistoryPanelItem& item : mixedItems(*clock_)) {
            rebuilt.push_back({item.id(), std::move(item)});
        }
        model_.apply(std::move(rebuilt));
        window_.resize(1440, 220);
        window_.setColor(Qt::white);
        window_.show();
    }

private:
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    std::shared_ptr<QtMainExecutor> executor_ = std::make_shared<QtMainExecutor>();
    std::shared_ptr<ImagePreviewCache> previews_ = std::make_shared<ImagePreviewCache>(executor_, &picture);
    std::shared_ptr<FileThumbnailCache> thumbnails_ =
        std::make_shared<FileThumbnailCache>(std::make_shared<FakeApplicationIcons>(), executor_);
    QQmlEngine engine_;
    std::unique_ptr<QQmlComponent> component_;
    HistoryItemListModel model_;
    QQuickWindow window_;
    std::unique_ptr<QQuickItem> root_;
};

void HistoryCardFirstScreen(benchmark::State& state) {
    Rail& rail = Rail::shared();
    for (auto _ : state) {
        rail.create();
        state.PauseTiming();
        rail.destroy();
        state.ResumeTiming();
    }
}
BENCHMARK(HistoryCardFirstScreen)
    ->Name("HistoryCardFirstScreen/600")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(25)
    ->ReportAggregatesOnly(true);

void HistoryCardScrollOneCard(benchmark::State& state) {
    Rail& rail = Rail::shared();
    rail.create();
    QQuickItem& view = rail.root();
    const double end = kCardStep * (kCardCount - 9);
    for (auto _ : state) {
        view.setProperty("contentX", view.property("contentX").toDouble() + kCardStep);
        rail.draw();
        if (view.property("contentX").toDouble() >= end) {
            state.PauseTiming();
            view.setProperty("contentX", -20.0);
            rail.draw();
            state.ResumeTiming();
        }
    }
    rail.destroy();
}
BENCHMARK(HistoryCardScrollOneCard)
    ->Name("HistoryCardScrollOneCard/600")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(200)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void HistoryCardThemeSwitch(benchmark::State& state) {
    Rail& rail = Rail::shared();
    rail.create();
    constexpr std::array themes{AppTheme::paper, AppTheme::blueprint, AppTheme::glass,
                                AppTheme::pixel, AppTheme::brutalism, AppTheme::ink};
    std::size_t next = 0;
    for (auto _ : state) {
        PanelThemeController::shared().applyTheme(themes[next], ThemeSurfaceSolidityMap{});
        rail.draw();
        next = (next + 1) % themes.size();
    }
    PanelThemeController::shared().applyTheme(AppTheme::ink, ThemeSurfaceSolidityMap{});
    rail.destroy();
}
BENCHMARK(HistoryCardThemeSwitch)
    ->Name("HistoryCardThemeSwitch/600")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(12)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// What a card costs once for a text of 1 MiB it has never counted.
void HistoryCardCountText1MiB(benchmark::State& state) {
    application();
    bench::Generator generator(7);
    const auto clock = std::make_shared<ManualClock>();
    const HistoryCardValues values(clock, Calendar("Asia/Shanghai"));
    ClipboardRecord record =
        testing::recordFixture(generator.uuid(), ClipboardKind::text, "预览", megabyteText(generator));
    int content = 0;
    for (auto _ : state) {
        record.contentHash = std::to_string(++content);
        benchmark::DoNotOptimize(values.card(HistoryPanelItem::record(record), values.now()));
    }
}
BENCHMARK(HistoryCardCountText1MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace tavrilune
