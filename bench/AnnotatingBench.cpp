// One pointer event while annotating, on the main thread: the hover hit test over 200
// committed annotations and the rebuild of a pen stroke of 5,000 points being drawn.
// The controller runs on the test doubles of its ports; fonts need an application, not
// a display.

#include <cmath>
#include <memory>

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include "bench/OffscreenApplication.h"
#include "tests/app/capture/session/CaptureSessionFixture.h"

namespace {

using namespace tavrilune;
using Kind = ScreenshotAnnotationKind;

constexpr ScreenshotRect kRegion{64, 32, 1792, 1024};
constexpr int kStrokePoints = 5000;
// Events timed before the stroke starts again from 5,000 points.
constexpr int kEventsPerStroke = 1000;

Point at(double u, double v) { return {kRegion.x + kRegion.width * u, kRegion.y + kRegion.height * (1 - v)}; }

// 200 annotations drawn with the pointer on a 20 × 10 grid clear of the move zone, every
// kind but mosaic in turn, every fifth a text.
void drawAnnotations(tavrilune::testing::Session& session) {
    ScreenshotCaptureController& controller = *session.controller;
    controller.document()->updateTextFontSize(ScreenshotStyle::textFontRange.lowerBound);
    const Kind kinds[] = {Kind::rectangle, Kind::line, Kind::arrow, Kind::pen, Kind::text};
    for (int n = 0; n < 200; ++n) {
        const Point corner = at(0.035 + 0.048 * (n % 20), 0.04 + 0.095 * (n / 20));
        const Kind kind = kinds[n % 5];
        controller.document()->selectAnnotationTool(kind);
        if (kind == Kind::text) {
            session.click(corner, corner);
            controller.document()->updateTextDraft(QStringLiteral("说明"));
            (void)controller.document()->commitTextDraft();
            continue;
        }
        controller.pointerDown(corner);
        controller.pointerDragged({corner.x + 15, corner.y - 20});
        controller.pointerDragged({corner.x + 30, corner.y - 25});
        controller.pointerUp({corner.x + 30, corner.y - 25});
    }
}

// Round and round an ellipse over the selection, 2.5 to 3.6 points from the last point,
// from its lowest point under the grid, where the press hits no annotation.
Point strokePoint(int index) {
    const double t = M_PI / 2 + index * 0.005;
    return at(0.5 + 0.4 * std::cos(t), 0.5 + 0.485 * std::sin(t));
}

void beginStroke(ScreenshotCaptureController& controller, int& index) {
    controller.document()->selectAnnotationTool(Kind::pen);
    controller.pointerDown(strokePoint(0));
    for (index = 1; index < kStrokePoints; ++index) {
        controller.pointerDragged(strokePoint(index));
    }
}

void BM_PointerEventWith200AnnotationsAndA5000PointStroke(benchmark::State& state) {
    bench::ensureOffscreenApplication();
    tavrilune::testing::Session session;
    session.annotate(kRegion);
    drawAnnotations(session);
    ScreenshotCaptureController& controller = *session.controller;
    if (controller.document()->annotations().size() != 200) {
        state.SkipWithError("the annotations were not drawn");
        return;
    }
    int index = 0;
    beginStroke(controller, index);
    if (!controller.document()->draftAnnotation() ||
        controller.document()->draftAnnotation()->points.size() != kStrokePoints) {
        state.SkipWithError("the stroke was not drawn");
        return;
    }
    const double aspect = kRegion.width / kRegion.height;
    int timed = 0;
    for (auto _ : state) {
        if (timed++ == kEventsPerStroke) {
            state.PauseTiming();
            controller.pointerUp(strokePoint(index - 1));
            controller.document()->undo();
            beginStroke(controller, index);
            timed = 1;
            state.ResumeTiming();
        }
        const Point point = strokePoint(index++);
        controller.pointerDragged(point);
        const double nx = (point.x - kRegion.x) / kRegion.width;
        const double ny = 1 - (point.y - kRegion.y) / kRegion.height;
        benchmark::DoNotOptimize(
            ScreenshotAnnotationHitTest::annotation(nx, ny, controller.document()->annotations(),
                                                    ScreenshotAnnotationHitTest::defaultNormalizedThreshold, aspect));
    }
    state.counters["strokePoints"] = static_cast<double>(controller.document()->draftAnnotation()->points.size());
}
BENCHMARK(BM_PointerEventWith200AnnotationsAndA5000PointStroke)->Unit(benchmark::kMicrosecond);

// The hover alone, with nothing being drawn: every annotation is tested and none is hit.
void BM_HoverOver200Annotations(benchmark::State& state) {
    bench::ensureOffscreenApplication();
    tavrilune::testing::Session session;
    session.annotate(kRegion);
    drawAnnotations(session);
    ScreenshotCaptureController& controller = *session.controller;
    int index = 0;
    for (auto _ : state) {
        // Between grid rows, away from every annotation.
        controller.pointerMoved(at(0.3 + 0.001 * (index++ % 100), 0.99));
        benchmark::DoNotOptimize(controller.hoverTarget());
    }
}
BENCHMARK(BM_HoverOver200Annotations)->Unit(benchmark::kMicrosecond);

} // namespace
