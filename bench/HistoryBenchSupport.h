// What the history benchmarks share: a Qt application on the X server of the session
// (run under scripts/x11-session with QT_QUICK_BACKEND=software), and a real store on
// SQLite with 600 records unless told otherwise (a third of them pictures of 1 to 12
// megapixels), 8 folders and 20 todos, whose pictures are decoded off the main thread.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QThread>
#include <benchmark/benchmark.h>

#include "app/clipboard/ClipboardCoordinator.h"
#include "app/imaging/ImageDecoding.h"
#include "app/imaging/ImagePreviewCache.h"
#include "app/panels/design/PanelThemeController.h"
#include "app/panels/framework/FloatingPanelController.h"
#include "app/panels/history/HistoryPanelCommands.h"
#include "app/panels/history/HistoryPanelContent.h"
#include "app/platform/fake/FakeLoginItemService.h"
#include "app/platform/fake/FakeUrlOpener.h"
#include "app/platform/fake/FakeWindowServer.h"
#include "app/platform/linux/QtMainExecutor.h"
#include "app/platform/linux/QtScheduler.h"
#include "app/platform/linux/XcbPanelWindowSystem.h"
#include "app/state/AppState.h"
#include "bench/RecordGenerator.h"
#include "bench/SharedFixtures.h"
#include "core/clipboard/fake/FakePasteboard.h"
#include "core/storage/SQLiteDatabaseStore.h"
#include "tests/support/ClipboardRecordFixture.h"

namespace tavrilune::bench {

namespace fs = std::filesystem;

inline constexpr int kRecordCount = 600;
inline constexpr int kPictureFiles = 12;
// Pictures decoded on the main thread since the benchmark last cleared it.
inline std::atomic<int> mainThreadDecodes{0};

inline QApplication& application() {
    static int argc = 1;
    static char name[] = "HistoryBench";
    static char* argv[] = {name, nullptr};
    return shared<QApplication>("application", [] {
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("QT_SCALE_FACTOR", "1", 1);
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return std::make_unique<QApplication>(argc, argv);
    });
}

// Runs the event loop until `done` holds.
template <class Condition>
void runUntil(Condition done) {
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
}

// A picture of `megapixels` million pixels: soft bands and fine stripes, so that it
// neither compresses to nothing nor takes long to write.
inline void writePicture(const fs::path& path, int megapixels) {
    const int width = static_cast<int>(std::sqrt(megapixels * 1e6 * 4 / 3));
    const int height = megapixels * 1'000'000 / width;
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int band = 0; band < 16; ++band) {
        painter.fillRect(0, band * height / 16, width, height / 16 + 1,
                         QColor::fromHsv((band * 23 + megapixels * 31) % 360, 120, 220));
    }
    painter.setPen(QColor(255, 255, 255, 60));
    for (int x = 0; x < width; x += 7) {
        painter.drawLine(x, 0, x + height / 3, height);
    }
    painter.end();
    image.save(QString::fromStdString(path.string()), "PNG", 9);
}

// `count` records newest first: every third a picture (each its own path, linked to one
// of twelve files), the rest texts, links and file lists of the generator.
inline std::vector<ClipboardRecord> records(const fs::path& pictures, int count = kRecordCount) {
    Generator generator(29);
    std::vector<ClipboardRecord> result;
    const Date now = Date::fromSecondsSince1970(static_cast<double>(std::time(nullptr)));
    for (int n = 0; n < count; ++n) {
        const Date created = now.addingSeconds(-30.0 * n);
        const std::string source = kSources[generator.below(std::size(kSources))];
        std::optional<std::string> text;
        std::optional<std::string> url;
        std::optional<std::string> image;
        ClipboardKind kind = ClipboardKind::text;
        std::string preview;
        if (n % 3 == 0) {
            const fs::path picture = pictures / ("picture-" + std::to_string(n) + ".png");
            fs::create_hard_link(pictures / ("source-" + std::to_string(n % kPictureFiles + 1) + ".png"), picture);
            kind = ClipboardKind::image;
            preview = "图片";
            image = picture.string();
        } else if (n % 3 == 1 && n % 2 == 0) {
            kind = ClipboardKind::link;
            preview = generator.link();
            text = preview;
            url = preview;
        } else if (n % 11 == 0) {
            kind = ClipboardKind::file;
            preview = generator.files();
            text = preview;
        } else {
            text = generator.text();
            preview = text->substr(0, 600);
        }
        result.push_back(testing::recordFixture(generator.uuid(), kind, preview, text, url, image, source, std::nullopt,
                                                "hash-" + std::to_string(n), created));
    }
    return result;
}

inline QCoro::Task<> loadFirstPage(AppState* state, std::shared_ptr<bool> done) {
    co_await state->refreshHistoryPage(std::nullopt);
    *done = true;
}

inline QCoro::Task<> makeFolder(AppState* state, int index, std::vector<Uuid> members, std::shared_ptr<bool> done) {
    co_await state->createGroup("收藏夹 " + std::to_string(index), index, std::move(members), false);
    *done = true;
}

// Makes `change`, asks for a frame and waits until one is on screen; its seconds.
inline double secondsToFrame(QQuickWindow& window, const std::function<void()>& change) {
    bool swapped = false;
    const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { swapped = true; });
    QElapsedTimer timer;
    timer.start();
    change();
    window.update();
    runUntil([&] { return swapped; });
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    QObject::disconnect(connection);
    return seconds;
}

inline double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size()))) - 1;
    return values[std::min(index, values.size() - 1)];
}

// The loaded store and what a history panel's controller needs of the program.
class HistoryBenchStore {
public:
    // A store of `recordCount` records.
    explicit HistoryBenchStore(const std::string& name, int recordCount = kRecordCount)
        : folder_(fs::path("/dev/shm") / (name + "-" + std::to_string(::getpid()))), recordCount_(recordCount) {
        application();
        fs::create_directories(folder_ / "pictures");
        for (int megapixels = 1; megapixels <= kPictureFiles; ++megapixels) {
            writePicture(folder_ / "pictures" / ("source-" + std::to_string(megapixels) + ".png"), megapixels);
        }
        ImagePreviewCache::installShared(
            std::make_shared<ImagePreviewCache>(executor_, [](const QString& path, int maxPixelSize) {
                if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
                    ++mainThreadDecodes;
                }
                return ImageDecoding::decode(path, maxPixelSize);
            }));
        makeStore();
    }

    ~HistoryBenchStore() {
        ImagePreviewCache::installShared(nullptr);
        state_.reset();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    AppState& state() { return *state_; }
    QQmlEngine& engine() { return engine_; }
    HistoryPanelCommands::Dependencies dependencies() {
        return HistoryPanelCommands::Dependencies{
            *state_,
            {scheduler_, clock_, Calendar::current(), clipboard_, files_, std::make_shared<FakeUrlOpener>()},
            [](const ClipboardRecord&) { return false; },
            [](const std::vector<HistoryMenuEntry>&, HistoryMenuPresenter::Style) {}};
    }

private:
    void makeStore() {
        state_ = std::make_unique<AppState>(std::make_shared<FakeLoginItemService>(),
                                            AppState::Services{[folder = folder_] { return folder; }, files_, clock_,
                                                               std::make_shared<RandomUuidSource>(), executor_,
                                                               scheduler_, PanelThemeController::shared()});
        auto store = std::make_unique<SQLiteDatabaseStore>(folder_ / "database.sqlite3", folder_ / "Images",
                                                           folder_ / "QRCodes", *files_, *clock_, uuids_);
        store->open();
        const std::vector<ClipboardRecord> all = records(folder_ / "pictures", recordCount_);
        for (const ClipboardRecord& record : all) {
            (void)store->upsertRecord(record, ClipboardHistoryLimits::defaults());
        }
        state_->databasePersistence().adoptSQLiteStore(std::move(store));
        auto loaded = std::make_shared<bool>(false);
        (void)loadFirstPage(state_.get(), loaded);
        runUntil([&] { return *loaded; });
        for (int n = 0; n < 8; ++n) {
            auto made = std::make_shared<bool>(false);
            (void)makeFolder(state_.get(), n, {all[n * 7].id, all[n * 7 + 1].id}, made);
            runUntil([&] { return *made; });
        }
        Generator generator(31);
        for (int n = 0; n < 20; ++n) {
            TodoItem todo;
            todo.id = generator.uuid();
            todo.title = generator.text().substr(0, 60);
            todo.categoryPath = "最近待办";
            todo.createdAt = clock_->now();
            state_->addTodo(todo);
        }
    }

    fs::path folder_;
    int recordCount_;
    std::shared_ptr<SystemClock> clock_ = std::make_shared<SystemClock>();
    std::shared_ptr<PosixFileSystem> files_ = std::make_shared<PosixFileSystem>();
    RandomUuidSource uuids_;
    std::shared_ptr<QtMainExecutor> executor_ = std::make_shared<QtMainExecutor>();
    std::shared_ptr<QtScheduler> scheduler_ = std::make_shared<QtScheduler>();
    std::unique_ptr<AppState> state_;
    ClipboardCoordinator clipboard_{ClipboardCoordinator::Dependencies{std::make_shared<FakePasteboard>(),
                                                                       std::make_shared<FakeWindowServer>(), scheduler_,
                                                                       clock_, files_},
                                    std::nullopt, [](DiagnosticLogLevel, std::string_view) {}};
    QQmlEngine engine_;
};

// A drawer holding a history panel's view over the loaded store; the benchmark's own
// class makes the panel and its content.
class HistoryBenchDrawer {
public:
    AppState& state() { return store_.state(); }
    QQuickWindow& window() { return *qobject_cast<QQuickWindow*>(panel_->window().qtWindow()); }

    // Shows the drawer as the history key does; the seconds until its first frame.
    double show() {
        return secondsToFrame(window(), [this] {
            store_.state().raiseHistoryPresentationID();
            panel_->show(std::optional<FloatingPanelController::ScreenId>(), true);
        });
    }

    void hide() {
        panel_->hide(false, "bench");
        QCoreApplication::processEvents();
    }

    // Draws the next frame after `change` and waits until it is on screen; its seconds.
    double frame(const std::function<void()>& change) { return secondsToFrame(window(), change); }

protected:
    explicit HistoryBenchDrawer(const std::string& name, int recordCount = kRecordCount) : store_(name, recordCount) {}

    // The card panel's view in the history drawer, as the program makes it; its root.
    QQuickItem* makeCardPanel() {
        FloatingPanelController::Services services;
        services.windowSystem = std::make_shared<XcbPanelWindowSystem>();
        services.log = [](const std::string&) {};
        panel_ = FloatingPanelController::create(QStringLiteral("复制历史"), QSize(720, 520),
                                                 PanelPresentation::historyDefault(), PanelBackgroundStyle::clear,
                                                 std::move(services));
        HistoryPanelController::Callbacks callbacks;
        callbacks.onAutoHideSuspensionChange = [this](bool suspended) {
            if (panel_) {
                panel_->setExplicitAutoHideSuspended(suspended);
            }
        };
        QQuickItem* root = HistoryPanelContent::make(store_.engine(), store_.dependencies(), std::move(callbacks));
        if (root == nullptr) {
            std::fprintf(stderr, "the history panel did not load\n");
            std::exit(1);
        }
        panel_->setContent(root, true);
        return root;
    }
    ~HistoryBenchDrawer() { panel_.reset(); }

    HistoryBenchStore store_;
    std::unique_ptr<FloatingPanelController> panel_;
};

} // namespace tavrilune::bench
