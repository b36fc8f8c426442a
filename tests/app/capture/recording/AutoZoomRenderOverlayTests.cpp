// The zoom renderer painting click rings and key chips with the compositor, read back
// from the encoded file.

#include <cmath>
#include <numbers>

#include <QImage>
#include <gtest/gtest.h>

#include "app/capture/recording/ScreenRecordCompositor.h"
#include "media/recording/ScreenRecordAutoZoomRenderer.h"
#include "tests/app/capture/render/RenderTestSupport.h"
#include "tests/media/MediaTestSupport.h"
#include "tests/support/TemporaryFolder.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;
namespace Renderer = ScreenRecordAutoZoomRenderer;

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kFps = 10;
constexpr int kDark = 50;
constexpr int kLight = 220;
// Where the chips land once zoomed: the input is dark above this row and light below.
constexpr int kLightFromRow = 100;
const ScreenRecordAccent kBlueAccent{0.2, 0.6, 1.0};

void paintBackground(std::uint8_t* bgra, int /*index*/) {
    for (int y = 0; y < kHeight; ++y) {
        const auto grey = static_cast<std::uint8_t>(y < kLightFromRow ? kDark : kLight);
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* pixel = bgra + (static_cast<std::size_t>(y) * kWidth + x) * 4;
            pixel[0] = pixel[1] = pixel[2] = grey;
        }
    }
}

QImage toImage(const mediatest::DecodedFrame& frame) {
    QImage image(frame.width, frame.height, QImage::Format_RGB32);
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const auto [blue, green, red] = frame.bgr(x, y);
            image.setPixel(x, y, qRgb(red, green, blue));
        }
    }
    return image;
}

// The colours on a circle of `radius` px around (cx, cy), every 2°.
std::vector<std::array<int, 3>> around(const mediatest::DecodedFrame& frame, double cx, double cy, double radius) {
    std::vector<std::array<int, 3>> colours;
    for (int degree = 0; degree < 360; degree += 2) {
        const double angle = degree * std::numbers::pi / 180;
        colours.push_back(frame.bgr(static_cast<int>(std::lround(cx + radius * std::cos(angle))),
                                    static_cast<int>(std::lround(cy + radius * std::sin(angle)))));
    }
    return colours;
}

// The accent at opacity 0.75 over the dark background.
bool isAccentRing(const std::array<int, 3>& bgr) {
    const auto blend = [](double accent) { return 0.75 * accent * 255 + 0.25 * kDark; };
    return std::abs(bgr[0] - blend(kBlueAccent.blue)) < 35 && std::abs(bgr[1] - blend(kBlueAccent.green)) < 35 &&
           std::abs(bgr[2] - blend(kBlueAccent.red)) < 35;
}

// Runs of at least 10 dark pixels along a row of the light part.
int darkRuns(const mediatest::DecodedFrame& frame, int y) {
    int runs = 0;
    int length = 0;
    for (int x = 0; x < frame.width; ++x) {
        length = mediatest::luma(frame.bgr(x, y)) < (kLight + kDark) / 2.0 ? length + 1 : 0;
        runs += length == 10 ? 1 : 0;
    }
    return runs;
}

// A camera at double zoom on the upper-left quarter of a 320 × 240 point selection,
// rendered at 640 × 480 (k = 2): a pulse at (80, 60) points lands at (320, 240) px, one
// at (120, 90) at (480, 360). Frame 1 holds the two fresh rings, frame 3 eight chips.
TEST(AutoZoomRenderOverlays, RingsFollowTheCameraAndOnlyTheNewestFiveChipsAreDrawn) {
    ::tavrilune::testing::TemporaryFolder folder;
    PosixFileSystem files;
    const fs::path input = folder.path() / "input.mp4";
    const fs::path output = folder.path() / "output.mp4";
    mediatest::recordLive(files, input, kWidth, kHeight, kFps, 5, paintBackground);

    ScreenRecordAutoZoomSource source;
    source.telemetry.selectionWidth = kWidth;
    source.telemetry.selectionHeight = kHeight;
    source.framesPerSecond = kFps;
    source.outputWidth = 640;
    source.outputHeight = 480;
    source.accent = kBlueAccent;
    source.pulses = {{{}, 80, 60, ScreenRecordClickButton::left, 0.099},
                     {{}, 120, 90, ScreenRecordClickButton::right, 0.099}};
    for (char label = 'A'; label <= 'H'; ++label) {
        source.keys.push_back({{}, std::string(1, label), 0.25 + (label - 'A') * 0.005});
    }
    const auto paint = [](std::uint8_t* bgra, int width, int height, int bytesPerRow,
                          const Renderer::Overlays& overlays) {
        ScreenRecordCompositor::drawOnto(bgra, width, height, bytesPerRow, overlays.selectionWidth,
                                         overlays.selectionHeight, overlays.pulses, overlays.chips, overlays.accent,
                                         overlays.pulsePosition);
    };
    Renderer::render(input, output, ScreenRecordCameraTrack(kFps, {{0, 2, 0.25, 0.25}}), source, paint, {}, {}, files);

    const auto frames = mediatest::decodeVideo(output);
    ASSERT_EQ(frames.size(), 5u);
    test::keepRender(toImage(frames[1]), QStringLiteral("auto-zoom-rings"));
    test::keepRender(toImage(frames[3]), QStringLiteral("auto-zoom-chips"));

    // Just after the clicks: radius 2 × 22 × 0.25 = 11 px.
    int accent = 0;
    for (const auto& colour : around(frames[1], 320, 240, 11)) {
        accent += isAccentRing(colour) ? 1 : 0;
    }
    EXPECT_GE(accent, 170) << "a solid ring in the accent colour";
    int gaps = 0;
    int dashes = 0;
    for (const auto& colour : around(frames[1], 480, 360, 11)) {
        const double brightness = mediatest::luma(colour);
        gaps += brightness < kDark + 25 ? 1 : 0;
        dashes += brightness > 140 && std::abs(colour[0] - colour[2]) < 20 ? 1 : 0;
    }
    EXPECT_GT(gaps, 30) << "the white ring has gaps";
    EXPECT_GT(dashes, 60);
    for (const auto& colour : around(frames[1], 160, 120, 11)) {
        EXPECT_LT(mediatest::luma(colour), kDark + 15) << "nothing where the pulse sits unzoomed";
    }

    // The chips' bottom edge is 12 × 2 px above the frame's; just above it runs the fill.
    EXPECT_EQ(darkRuns(frames[3], 480 - 24 - 3), 5);
    EXPECT_EQ(darkRuns(frames[1], 480 - 24 - 3), 0);
}

} // namespace
} // namespace tavrilune
