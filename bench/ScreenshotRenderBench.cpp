// Exporting a 4K screenshot with a busy set of annotations, and measuring a text box as
// the editor does on every keystroke. Offscreen: fonts need an application, not a display.

#include <cmath>
#include <memory>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <benchmark/benchmark.h>

#include "app/capture/render/ScreenshotRenderer.h"
#include "app/capture/render/ScreenshotTextLayout.h"
#include "bench/SharedFixtures.h"

namespace {

using namespace tavrilune;
using Kind = ScreenshotAnnotationKind;

void ensureApplication() {
    static int argumentCount = 1;
    static char name[] = "ScreenshotRenderBench";
    static char* arguments[] = {name, nullptr};
    (void)bench::shared<QGuiApplication>("application", [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QGuiApplication>(argumentCount, arguments);
    });
}

const QString kText = QStringLiteral("这里的按钮在窗口缩小时会被遮住，请把它移到工具栏的右侧 and keep the label short");

ScreenshotAnnotation make(Kind kind, double x0, double y0, double x1, double y1) {
    ScreenshotAnnotation a;
    a.kind = kind;
    a.startX = x0;
    a.startY = y0;
    a.endX = x1;
    a.endY = y1;
    a.lineWidthNormalized = 0.006;
    a.color = ScreenshotAnnotationColor::red();
    return a;
}

// Twenty annotations of every kind: two mosaics, three wrapped texts (one numbered),
// straight and curved arrows, lines plain, dashed and wavy, a 2,000-point pen stroke and
// rectangles square and rounded, several with badges.
std::vector<ScreenshotAnnotation> annotations() {
    std::vector<ScreenshotAnnotation> list;
    list.push_back(make(Kind::mosaic, 0.05, 0.05, 0.3, 0.2));
    list.push_back(make(Kind::mosaic, 0.6, 0.7, 0.95, 0.95));
    for (int i = 0; i < 3; ++i) {
        auto text = make(Kind::text, 0.1 + 0.25 * i, 0.4, 0.3 + 0.25 * i, 0.5);
        text.text = kText.toStdString();
        text.lineWidthNormalized = 0.032;
        if (i == 0) {
            text.sequenceNumber = 1;
        }
        list.push_back(text);
    }
    for (int i = 0; i < 4; ++i) {
        auto arrow = make(Kind::arrow, 0.1 + 0.2 * i, 0.6, 0.2 + 0.2 * i, 0.8);
        arrow.curvature = i % 2 == 0 ? 0 : 0.28;
        arrow.sequenceNumber = 2 + i;
        list.push_back(arrow);
    }
    const ScreenshotLineStyle styles[] = {ScreenshotLineStyle::solid, ScreenshotLineStyle::dashed,
                                          ScreenshotLineStyle::wavy, ScreenshotLineStyle::wavy};
    for (int i = 0; i < 4; ++i) {
        auto line = make(Kind::line, 0.35, 0.1 + 0.05 * i, 0.9, 0.12 + 0.05 * i);
        line.lineStyle = styles[i];
        list.push_back(line);
    }
    auto pen = make(Kind::pen, 0.1, 0.85, 0.9, 0.95);
    for (int i = 0; i < 2000; ++i) {
        const double t = i / 1999.0;
        pen.points.push_back({0.1 + 0.8 * t, 0.9 + 0.04 * std::sin(t * 40)});
    }
    list.push_back(pen);
    for (int i = 0; i < 5; ++i) {
        auto rectangle = make(Kind::rectangle, 0.05 + 0.18 * i, 0.25, 0.2 + 0.18 * i, 0.35);
        rectangle.cornerRadiusNormalized = i % 2 == 0 ? 0.02 : 0;
        if (i == 0) {
            rectangle.sequenceNumber = 6;
        }
        list.push_back(rectangle);
    }
    list.resize(20);
    return list;
}

struct Scene {
    QImage cropped;
    QImage sample;
    std::vector<ScreenshotAnnotation> annotations;
    ScreenshotStyle style;
};

Scene scene() {
    ensureApplication();
    Scene s;
    s.cropped = QImage(3840, 2160, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < s.cropped.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(s.cropped.scanLine(y));
        for (int x = 0; x < s.cropped.width(); ++x) {
            row[x] = qRgb((x / 7) & 255, (y / 5) & 255, ((x + y) / 11) & 255);
        }
    }
    s.annotations = annotations();
    s.style.contentPadding = 24;
    s.style.shadowEnabled = true;
    s.style.cornerRadius = 12;
    s.sample = ScreenshotRenderer::makeMosaicSample(s.cropped, 1920, 1080, s.style.mosaicBlockSize);
    return s;
}

void Compose(benchmark::State& state) {
    const Scene s = scene();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ScreenshotRenderer::composeImage(s.cropped, 1920, s.annotations, s.style, s.sample));
    }
}

void ComposeAndPNG(benchmark::State& state) {
    const Scene s = scene();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ScreenshotRenderer::compose(s.cropped, 1920, s.annotations, s.style, s.sample));
    }
}

void TextLayoutFrame(benchmark::State& state) {
    ensureApplication();
    int keystroke = 0;
    for (auto _ : state) {
        const QString typed = kText.left(20 + keystroke++ % 30);
        benchmark::DoNotOptimize(ScreenshotTextLayout::frame(typed, 3, 14, QPointF(120, 80), QSizeF(1920, 1080), true));
    }
}

} // namespace

BENCHMARK(Compose)->Name("Compose/3840x2160/20annotations")->Unit(benchmark::kMillisecond);
BENCHMARK(ComposeAndPNG)->Name("ComposeAndPNG/3840x2160/20annotations")->Unit(benchmark::kMillisecond);
BENCHMARK(TextLayoutFrame)->Unit(benchmark::kMicrosecond);
