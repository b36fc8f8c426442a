// One frame of the collage canvas after a placement change, as each step of an image
// pan makes one: nine slots holding 768-pixel previews in the "cards" style, drawn
// offscreen with the software renderer into a 700 × 600 column. The frame is read back,
// so the whole drawing is in the time.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "app/clipboard/ClipboardCoordinator.h"
#include "app/imaging/ImageDecoding.h"
#include "app/imaging/ImagePreviewCache.h"
#include "app/panels/collage/CollagePanelContent.h"
#include "app/platform/ThemeApplier.h"
#include "app/platform/fake/FakeColorDialogs.h"
#include "app/platform/fake/FakeFileDialogs.h"
#include "app/platform/fake/FakeLoginItemService.h"
#include "app/platform/fake/FakeWindowServer.h"
#include "app/platform/fake/ManualScheduler.h"
#include "app/state/AppState.h"
#include "bench/OffscreenApplication.h"
#include "core/clipboard/fake/FakePasteboard.h"
#include "core/support/fake/ManualClock.h"
#include "core/support/fake/ManualExecutor.h"
#include "core/support/fake/SequentialUuidSource.h"

namespace {

using namespace tavrilune;

class IgnoredThemes final : public ThemeApplier {
public:
    void applyTheme(AppTheme, const std::optional<ThemeSurfaceSolidityMap>&) override {}
};

// The canvas of a panel model over an empty store, with nine pictures in its slots.
class Canvas {
public:
    Canvas() {
        ImagePreviewCache::installShared(previews_);
        state_ = std::make_unique<AppState>(
            std::make_shared<FakeLoginItemService>(),
            AppState::Services{[folder = folder()] { return folder; }, files_, clock_,
                               std::make_shared<SequentialUuidSource>(), executor_, scheduler_, themes_,
                               [](std::function<void()> job) { job(); },
                               [](DiagnosticLogLevel, DiagnosticLogCategory, std::string_view) {}});
        clipboard_ = std::make_unique<ClipboardCoordinator>(
            ClipboardCoordinator::Dependencies{std::make_shared<FakePasteboard>(), std::make_shared<FakeWindowServer>(),
                                               scheduler_, clock_, files_},
            std::nullopt, [](DiagnosticLogLevel, std::string_view) {});
        model_ = std::make_unique<CollagePanelModel>(CollagePanelModel::Dependencies{
            *state_, *clipboard_, files_, std::make_shared<FakeFileDialogs>(), std::make_shared<FakeColorDialogs>(),
            scheduler_, clock_, Calendar("UTC"), executor_, [](std::function<void()> job) { job(); },
            CollageImageSource{&ImagePreviewCache::pixelSize, &ImageDecoding::decode}});

        CollagePanelContent::install(engine_);
        QQmlComponent component(&engine_);
        component.setData("import Tavrilune.Collage\nCollageCanvas {}", QUrl(QStringLiteral("qrc:/bench/Canvas.qml")));
        root_.reset(qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{QStringLiteral("panel"), QVariant::fromValue(model_.get())}})));
        if (!root_) {
            qFatal("%s", qPrintable(component.errorString()));
        }
        window_.resize(700, 600);
        root_->setParentItem(window_.contentItem());
        root_->setSize(QSizeF(700, 600));
        window_.show();

        model_->setSelectedTemplateID("1x1-9");
        model_->setCollageStyle(CollageStylePreset::all()[2].style);
        for (int slot = 0; slot < 9; ++slot) {
            model_->assign(CollageSlotImage{std::nullopt, picture(slot)}, slot);
        }
        model_->selectSlot(-1);
        previewExecutor_->drain();
        QCoreApplication::processEvents();
        (void)window_.grabWindow();
    }
    ~Canvas() {
        root_.reset();
        model_.reset();
        ImagePreviewCache::installShared(nullptr);
    }

    // One pan step of the middle slot's image, and the frame that shows it.
    QImage frame(int step) {
        model_->setSlotPlacement(4, 1.5, (step % 40) / 20.0 - 1, 0);
        return window_.grabWindow();
    }

private:
    std::filesystem::path folder() const { return std::filesystem::path(temporary_.path().toStdString()); }

    // A 1200 × 900 picture of bands, whose preview is 768 pixels wide.
    std::string picture(int index) const {
        QImage image(1200, 900, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                line[x] = qRgb((x / 40 * 37 + index * 53) % 256, (y / 30 * 29 + index * 17) % 256, (x + y) % 256);
            }
        }
        const std::string path = (folder() / ("picture" + std::to_string(index) + ".png")).string();
        image.save(QString::fromStdString(path), "PNG");
        return path;
    }

    QTemporaryDir temporary_;
    std::shared_ptr<PosixFileSystem> files_ = std::make_shared<PosixFileSystem>();
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    std::shared_ptr<ManualScheduler> scheduler_ = std::make_shared<ManualScheduler>(clock_);
    std::shared_ptr<ManualExecutor> executor_ = std::make_shared<ManualExecutor>();
    std::shared_ptr<ManualExecutor> previewExecutor_ = std::make_shared<ManualExecutor>();
    std::shared_ptr<ImagePreviewCache> previews_ = std::make_shared<ImagePreviewCache>(
        previewExecutor_, &ImageDecoding::decode, [](std::function<void()> job) { job(); });
    IgnoredThemes themes_;
    std::unique_ptr<AppState> state_;
    std::unique_ptr<ClipboardCoordinator> clipboard_;
    std::unique_ptr<CollagePanelModel> model_;
    QQmlEngine engine_;
    QQuickWindow window_;
    std::unique_ptr<QQuickItem> root_;
};

void CollageCanvasFrame(benchmark::State& state) {
    bench::ensureOffscreenApplication();
    Canvas canvas;
    // The pictures are in their slots and a pan step shows: otherwise there is nothing
    // to time.
    if (canvas.frame(0) == canvas.frame(20)) {
        state.SkipWithError("a pan step changed nothing on the canvas");
        return;
    }
    int step = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(canvas.frame(step++));
    }
}
BENCHMARK(CollageCanvasFrame)
    ->Name("CollageCanvasFrame/grid9_700x600")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
