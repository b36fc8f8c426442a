// One pointer move while picking a colour, on the main thread: the colour under the
// pointer, the 81 cells of the loupe and the overlay's reads of the published values, on
// a 3840 × 2160 frozen screen tagged with a wide-gamut profile, so that every sample is
// converted to sRGB. The controller runs on the test doubles of its ports.

#include <memory>

#include <QColorSpace>
#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include "bench/OffscreenApplication.h"
#include "tests/app/capture/session/CaptureSessionFixture.h"

namespace {

using namespace tavrilune;

// A 2× grab of the 1920 × 1080 screen: a colour ramp, so neighbouring samples differ.
QImage wideGamutScreen(QImage::Format format) {
    QImage image(3840, 2160, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            row[x] = qRgb(x % 256, y % 256, (x + y) % 256);
        }
    }
    image.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    return image.convertToFormat(format);
}

void pickOver(benchmark::State& state, QImage::Format format) {
    bench::ensureOffscreenApplication();
    tavrilune::testing::Session session;
    session.controller->start(false);
    session.grabber->answer(wideGamutScreen(format));
    session.controller->selectWindow({64, 32, 1792, 1024});
    ScreenshotCaptureController& controller = *session.controller;
    // What the loupe and the readout read on every change.
    std::size_t reads = 0;
    QObject::connect(&controller, &ScreenshotCaptureController::pickedPreviewChanged, [&] {
        reads += static_cast<std::size_t>(controller.pickedColorDisplayText().size());
        reads += controller.pickLoupePixels().size();
    });
    controller.toggleColorPicker();
    if (!controller.isPickingColor()) {
        state.SkipWithError("the picker did not start");
        return;
    }
    int index = 0;
    for (auto _ : state) {
        const double x = 100 + (index * 7) % 1700;
        const double y = 100 + (index * 3) % 900;
        ++index;
        controller.pointerMoved({x, y});
    }
    if (controller.pickLoupePixels().size() != 81 || !controller.pickedColorDisplayString()) {
        state.SkipWithError("nothing was sampled");
    }
    benchmark::DoNotOptimize(reads);
}

void BM_PickerMoveOn3840x2160DisplayP3(benchmark::State& state) { pickOver(state, QImage::Format_RGB32); }
BENCHMARK(BM_PickerMoveOn3840x2160DisplayP3)->Unit(benchmark::kMicrosecond);

// Ten bits a channel: every sample takes the one-pixel float copy.
void BM_PickerMoveOn3840x2160DisplayP3TenBit(benchmark::State& state) { pickOver(state, QImage::Format_RGB30); }
BENCHMARK(BM_PickerMoveOn3840x2160DisplayP3TenBit)->Unit(benchmark::kMicrosecond);

} // namespace
