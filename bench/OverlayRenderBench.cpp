// Frames of the capture overlay with 200 committed annotations of every kind, rendered
// offscreen by the software scene graph the program uses, into an image that keeps its
// pixels between frames as a window's backing store does: moving the selection at
// 1920 × 1080 and 3840 × 2160, and dragging a new arrow over the 200. Each benchmark
// reports the median of its frames in wall-clock and thread CPU time, and what the
// annotation layers hold.

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickRenderControl>
#include <QQuickRenderTarget>
#include <QQuickWindow>
#include <benchmark/benchmark.h>

#include "app/capture/overlay/AnnotationLayerStack.h"
#include "app/capture/overlay/CaptureOverlayContent.h"
#include "bench/SharedFixtures.h"
#include "tests/app/capture/session/CaptureSessionFixture.h"

namespace {

using namespace tavrilune;
using Kind = ScreenshotAnnotationKind;

void ensureApplication() {
    static int argumentCount = 1;
    static char name[] = "OverlayRenderBench";
    static char* arguments[] = {name, nullptr};
    (void)bench::shared<QGuiApplication>("application", [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return std::make_unique<QGuiApplication>(argumentCount, arguments);
    });
}

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A desktop of window-like blocks, so that the mosaic has something to pixelate.
QImage desktop(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            row[x] = qRgb((x / 7) % 256, (y / 5) % 256, ((x + y) / 11) % 256);
        }
    }
    return image;
}

// Made before anything of Qt Quick.
struct Application {
    Application() { ensureApplication(); }
};

// The overlay of a session on doubles over one screen, rendered by a render control.
class Overlay : private Application {
public:
    Overlay(int width, int height) : width_(width), height_(height), window_(&control_) {
        session.desktop->screenList = {testing::screenAt(1, 0, width, height)};
        session.grabber->screenList = {{session.desktop->screenList.front(), {}, 1}};
        session.windowList->windows.clear();
        session.controller->start(false);
        session.grabber->answer(desktop(width, height));
        CaptureOverlayContent::install(engine_);
        component_ = CaptureOverlayContent::component(engine_);
        root_ = CaptureOverlayContent::create(*component_, *session.controller, session.scheduler);
        window_.setGeometry(0, 0, width, height);
        root_->setParentItem(window_.contentItem());
        root_->setSize(QSizeF(width, height));
        target_ = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
        target_.fill(Qt::black);
        window_.setRenderTarget(QQuickRenderTarget::fromPaintDevice(&target_));
        control_.initialize();
    }

    bool ready() const { return root_ != nullptr; }
    ScreenshotCaptureController& controller() { return *session.controller; }

    void frame() {
        control_.polishItems();
        control_.beginFrame();
        control_.sync();
        control_.render();
        control_.endFrame();
    }

    // A point of the screen given as fractions of it from the top left.
    Point at(double u, double v) const { return {width_ * u, height_ * (1 - v)}; }

    // 200 annotations drawn with the pointer over the selection, every kind in turn and
    // every sixth a text, one to a cell of a 21 × 10 grid whose cells round the middle
    // stay free for the drag that moves the selection.
    void drawAnnotations() {
        ScreenshotCaptureController& controller = *session.controller;
        const Kind kinds[] = {Kind::rectangle, Kind::line, Kind::arrow, Kind::pen, Kind::mosaic, Kind::text};
        controller.selectWindow({width_ * 0.1, height_ * 0.1, width_ * 0.8, height_ * 0.8});
        controller.document()->updateTextFontSize(ScreenshotStyle::textFontRange.lowerBound);
        int drawn = 0;
        for (int cell = 0; cell < 210 && drawn < 200; ++cell) {
            const double u = 0.1 + 0.8 * (cell % 21 + 0.2) / 21;
            const double v = 0.1 + 0.8 * (cell / 21 + 0.2) / 10;
            if (std::abs(u + 0.008 - 0.5) < 0.04 && std::abs(v + 0.014 - 0.5) < 0.07) {
                continue;
            }
            const Point corner = at(u, v);
            const Kind kind = kinds[drawn++ % 6];
            controller.document()->selectAnnotationTool(kind);
            controller.document()->setArrowCurved(drawn % 12 == 3);
            if (kind == Kind::text) {
                session.click(corner, corner);
                controller.document()->updateTextDraft(QStringLiteral("说明"));
                (void)controller.document()->commitTextDraft();
                continue;
            }
            const double dx = width_ * 0.016;
            const double dy = height_ * 0.028;
            controller.pointerDown(corner);
            for (int step = 1; step <= 6; ++step) {
                controller.pointerDragged({corner.x + dx * step / 6, corner.y - dy * std::sin(step / 6.0 * 1.5)});
            }
            controller.pointerUp({corner.x + dx, corner.y - dy});
        }
    }

    // What the annotation layers hold: how many selection-sized pictures and their bytes.
    void reportLayers(benchmark::State& state) {
        auto* stack = root_->findChild<AnnotationLayerStack*>();
        if (stack == nullptr) {
            return;
        }
        double buffers = 0;
        double bytes = 0;
        for (const auto layer : {AnnotationLayerStack::Layer::below, AnnotationLayerStack::Layer::selected,
                                 AnnotationLayerStack::Layer::above, AnnotationLayerStack::Layer::draft}) {
            const AnnotationLayerItem& item = stack->layer(layer);
            if (item.isVisible() && item.width() > 0) {
                buffers += 1;
                bytes += item.width() * item.height() * 4;
            }
        }
        state.counters["layerBuffers"] = buffers;
        state.counters["layerMiB"] = bytes / (1024 * 1024);
    }

    testing::Session session;

private:
    int width_;
    int height_;
    QQuickRenderControl control_;
    QQuickWindow window_;
    QQmlEngine engine_;
    std::unique_ptr<QQmlComponent> component_;
    std::unique_ptr<QQuickItem> root_;
    QImage target_;
};

// Times each iteration's step and the frame it draws; reports their medians.
template <typename Step>
void timeFrames(benchmark::State& state, Overlay& overlay, Step step) {
    std::vector<double> wall;
    std::vector<double> cpu;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        const double cpuStarted = threadSeconds();
        step();
        overlay.frame();
        cpu.push_back(threadSeconds() - cpuStarted);
        wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
    state.counters["medianMs"] = median(wall) * 1000;
    state.counters["medianCpuMs"] = median(cpu) * 1000;
}

// The selection moved back and forth by a few points a frame, as a drag from its middle.
void moveSelection(benchmark::State& state, int width, int height) {
    Overlay overlay(width, height);
    if (!overlay.ready()) {
        state.SkipWithError("the overlay did not load");
        return;
    }
    overlay.drawAnnotations();
    ScreenshotCaptureController& controller = overlay.controller();
    if (controller.document()->annotations().size() != 200) {
        state.SkipWithError("the annotations were not drawn");
        return;
    }
    // A click away from every annotation drops the last one's selection.
    overlay.session.click(overlay.at(0.5, 0.85), overlay.at(0.5, 0.85));
    overlay.frame();
    const Point middle = overlay.at(0.5, 0.5);
    controller.pointerDown(middle);
    int index = 0;
    timeFrames(state, overlay, [&] {
        const double offset = 3 * (index++ % 20);
        controller.pointerDragged({middle.x + offset, middle.y - offset / 2});
    });
    controller.pointerUp(middle);
    overlay.reportLayers(state);
}

void BM_MoveSelectionWith200Annotations_1920x1080(benchmark::State& state) { moveSelection(state, 1920, 1080); }
BENCHMARK(BM_MoveSelectionWith200Annotations_1920x1080)->Unit(benchmark::kMillisecond)->Iterations(120);

void BM_MoveSelectionWith200Annotations_3840x2160(benchmark::State& state) { moveSelection(state, 3840, 2160); }
BENCHMARK(BM_MoveSelectionWith200Annotations_3840x2160)->Unit(benchmark::kMillisecond)->Iterations(60);

// A new arrow dragged across the selection, below the grid of the 200.
void BM_DragArrowOver200Annotations_1920x1080(benchmark::State& state) {
    Overlay overlay(1920, 1080);
    if (!overlay.ready()) {
        state.SkipWithError("the overlay did not load");
        return;
    }
    overlay.drawAnnotations();
    ScreenshotCaptureController& controller = overlay.controller();
    controller.document()->selectAnnotationTool(Kind::arrow);
    const Point start = overlay.at(0.15, 0.8);
    controller.pointerDown(start);
    controller.pointerDragged(overlay.at(0.2, 0.7));
    overlay.frame();
    int index = 0;
    timeFrames(state, overlay, [&] {
        const double t = (index++ % 200) / 200.0;
        controller.pointerDragged(overlay.at(0.2 + 0.65 * t, 0.7 - 0.55 * t));
    });
    overlay.reportLayers(state);
    controller.pointerUp(overlay.at(0.5, 0.5));
}
BENCHMARK(BM_DragArrowOver200Annotations_1920x1080)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace
