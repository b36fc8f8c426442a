#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include "app/clipboard/ClipboardCoordinator.h"
#include "app/imaging/ImageDecoding.h"
#include "app/imaging/ImagePreviewCache.h"
#include "app/panels/collage/CollagePanelContent.h"
#include "app/panels/collage/CollagePanelModel.h"
#include "app/platform/fake/FakeColorDialogs.h"
#include "app/platform/fake/FakeFileDialogs.h"
#include "app/platform/fake/FakeWindowServer.h"
#include "core/clipboard/fake/FakePasteboard.h"
#include "tests/app/state/AppStateTestSupport.h"
#include "tests/support/ClipboardRecordFixture.h"

namespace tavrilune::testing {

// An image record of the history whose picture is the file at `path`; record n was
// made n seconds before the clock's start, so lower numbers are newer.
inline ClipboardRecord imageRecord(std::uint64_t n, const std::string& path) {
    return testing::recordFixture(uuid(n), ClipboardKind::image, "图片", std::nullopt, std::nullopt, path, std::nullopt,
                                  std::nullopt, "image-" + std::to_string(n), at(-static_cast<double>(n)));
}

// A PNG of one colour written at `path`; the path as text.
inline std::string writePNG(const std::filesystem::path& path, QColor color, int width = 40, int height = 30) {
    std::filesystem::create_directories(path.parent_path());
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    EXPECT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
    return path.string();
}

// Gives `window` the keyboard, as a click on it would.
inline void activate(QWindow& window) {
    window.requestActivate();
    QDeadlineTimer deadline(30000);
    while (QGuiApplication::focusWindow() != &window && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_EQ(QGuiApplication::focusWindow(), &window);
}

// The collage panel's model on a real store (SQLite in a temporary folder) and a
// clipboard coordinator on a fake clipboard that hands what it ingests to that store.
// Renders run when the test settles the store.
class CollagePanelFixture : public AppStateFixture {
protected:
    enum class Backend { sqlite, json };

    // The store holds `records` (newest first by their numbers) from the start.
    explicit CollagePanelFixture(const std::vector<ClipboardRecord>& records = {}, Backend backend = Backend::sqlite) {
        if (backend == Backend::json) {
            useJSONBackend(documentWith(records));
        } else {
            useSQLiteBackend(records);
        }
        (void)state->refreshHistoryPage(std::nullopt);
        settle();
        clipboard = std::make_unique<ClipboardCoordinator>(
            ClipboardCoordinator::Dependencies{pasteboard, std::make_shared<FakeWindowServer>(), scheduler, clock,
                                               files},
            std::nullopt, [](DiagnosticLogLevel, std::string_view) {});
        clipboard->configure(sink);
    }

    ~CollagePanelFixture() override {
        model.reset();
        clipboard.reset();
    }

    CollagePanelModel::Dependencies dependencies(CollageImageSource images = CollageImageSource{
                                                     &ImagePreviewCache::pixelSize, &ImageDecoding::decode}) {
        return CollagePanelModel::Dependencies{
            *state,
            *clipboard,
            files,
            dialogs,
            colors,
            scheduler,
            clock,
            Calendar("Asia/Shanghai"),
            executor,
            [this](std::function<void()> job) { detached.push_back(std::move(job)); },
            std::move(images)};
    }
    CollagePanelModel::Callbacks callbacks() {
        return CollagePanelModel::Callbacks{[this] { ++closes; }};
    }

    CollagePanelModel& makeModel(CollageImageSource images = CollageImageSource{&ImagePreviewCache::pixelSize,
                                                                                &ImageDecoding::decode}) {
        model = std::make_unique<CollagePanelModel>(dependencies(std::move(images)), callbacks());
        return *model;
    }

    // Shows the panel and lets its image list load.
    void show() {
        model->setPanelVisible(true);
        settle();
    }

    // Runs the render, then the clipboard's ingestion on the next turn of the run loop.
    void finishRender() {
        settle();
        scheduler->runReady();
        settle();
    }

    // The ids of the listed images, in order.
    std::vector<Uuid> listedIDs() const { return idsOf(model->pagedImageRecords()); }
    std::string status() const { return model->statusMessage().value_or(""); }

    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
    std::shared_ptr<FakeColorDialogs> colors = std::make_shared<FakeColorDialogs>();
    // The store as the coordinator's sink; the fixture owns the store.
    std::shared_ptr<ClipboardIngestionSink> sink{state.get(), [](ClipboardIngestionSink*) {}};
    std::unique_ptr<ClipboardCoordinator> clipboard;
    std::unique_ptr<CollagePanelModel> model;
    int closes = 0;
};

// The panel's whole view in a shown offscreen window over the fixture's store. Previews
// decode at once through a preview cache of the test's and arrive when the test lets
// them (settleView).
class CollageViewFixture : public CollagePanelFixture {
protected:
    explicit CollageViewFixture(const std::vector<ClipboardRecord>& records = {}) : CollagePanelFixture(records) {
        ImagePreviewCache::installShared(previewCache);
    }
    ~CollageViewFixture() override {
        window.hide();
        root.reset();
        ImagePreviewCache::installShared(nullptr);
    }

    // Builds the view in a window of `size`, shows it and lets its image list load.
    CollagePanelModel& showView(QSize size = QSize(1100, 720)) {
        window.resize(size);
        root.reset(CollagePanelContent::make(engine, dependencies(), callbacks()));
        if (!root) {
            ADD_FAILURE() << "the panel did not load";
            std::abort();
        }
        root->setParentItem(window.contentItem());
        root->setSize(QSizeF(size));
        window.show();
        panel = root->property("panel").value<CollagePanelModel*>();
        root->setProperty("isPanelVisible", true);
        settleView();
        return *panel;
    }

    void activateWindow() { activate(window); }

    // Lets the store, the previews and the event loop deliver what they have.
    void settleView() {
        settle();
        previewExecutor->drain();
        QCoreApplication::processEvents();
    }

    QImage grab() {
        settleView();
        return window.grabWindow();
    }

    std::string status() const { return panel->statusMessage().value_or(""); }

    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
    // The view owns it.
    CollagePanelModel* panel = nullptr;
    std::shared_ptr<ManualExecutor> previewExecutor = std::make_shared<ManualExecutor>();
    std::shared_ptr<ImagePreviewCache> previewCache = std::make_shared<ImagePreviewCache>(
        previewExecutor, &ImageDecoding::decode, [](std::function<void()> job) { job(); });
};

} // namespace tavrilune::testing
