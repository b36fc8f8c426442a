#include <QFontInfo>
#include <QFontMetricsF>
#include <gtest/gtest.h>

#include "app/capture/recording/ScreenRecordCompositor.h"
#include "tests/app/capture/render/RenderTestSupport.h"

namespace tavrilune {
namespace {

const ScreenRecordAccent kRedAccent{1, 0, 0};
const QColor kBackground(0, 0, 128);

ScreenRecordClickPulseLogic::ActivePulse pulse(double x, double y, ScreenRecordClickButton button, double progress) {
    return {ScreenRecordClickPulse{{}, x, y, button, 0}, progress};
}

bool isAccent(QColor pixel) { return pixel.red() > 150 && pixel.green() < 60; }

bool isBackground(QColor pixel) { return pixel.red() < 10 && pixel.green() < 10 && pixel.blue() > 120; }

TEST(ScreenRecordCompositor, DrawsRingsAndChipsAtTheirPlacesOnADoubleScaleFrame) {
    const QImage base = test::filled(800, 600, kBackground);
    // Just after the clicks (radius 11 px, opacity 0.75): the left ring around (200, 200) px,
    // the right one around (600, 200) px.
    const std::vector pulses{pulse(100, 100, ScreenRecordClickButton::left, 0),
                             pulse(300, 100, ScreenRecordClickButton::right, 0)};
    const std::vector<ScreenRecordKeyHUDLogic::VisibleChip> keys{{ScreenRecordKeyChip{{}, "Ctrl+C", 0}, 1}};
    const auto image = ScreenRecordCompositor::composite(base, 400, 300, pulses, keys, kRedAccent);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->size(), base.size());
    test::keepRender(*image, QStringLiteral("recording-overlays"));

    const auto& rings = image;
    const double radius = 2 * 22 * 0.25;
    int solidHits = 0;
    int dashGaps = 0;
    int dashHits = 0;
    for (int degree = 0; degree < 360; degree += 2) {
        const double angle = degree * M_PI / 180;
        const QColor left =
            rings->pixelColor(qRound(200 + radius * std::cos(angle)), qRound(200 + radius * std::sin(angle)));
        const QColor right =
            rings->pixelColor(qRound(600 + radius * std::cos(angle)), qRound(200 + radius * std::sin(angle)));
        solidHits += isAccent(left) ? 1 : 0;
        dashGaps += isBackground(right) ? 1 : 0;
        dashHits += right.green() > 120 ? 1 : 0;
    }
    EXPECT_EQ(solidHits, 180) << "the accent ring is solid";
    EXPECT_GT(dashGaps, 30) << "the white ring has gaps";
    EXPECT_GT(dashHits, 60);

    // The chip's lower-left corner is 24 px from the left and the bottom.
    const auto chipPixel = [&](int x, int yFromBottom) { return image->pixelColor(x, 600 - yFromBottom); };
    EXPECT_TRUE(isBackground(chipPixel(22, 30)));
    EXPECT_TRUE(isBackground(chipPixel(40, 22)));
    const QColor fill = chipPixel(27, 27);
    EXPECT_LT(fill.blue(), 60) << "dark chip fill, not the background";
}

TEST(ScreenRecordCompositor, GivesNothingForAFrameWithoutPixelsAndDrawsOntoBytes) {
    EXPECT_FALSE(ScreenRecordCompositor::composite(QImage(), 400, 300, {}, {}, kRedAccent));
    std::vector<std::uint8_t> bytes(100 * 4 * 100, 0);
    EXPECT_FALSE(ScreenRecordCompositor::drawOnto(bytes.data(), 0, 0, 0, 100, 100, {}, {}, kRedAccent));
    ASSERT_TRUE(ScreenRecordCompositor::drawOnto(bytes.data(), 100, 100, 400, 100, 100,
                                                 {pulse(50, 50, ScreenRecordClickButton::left, 0)}, {}, kRedAccent));
    // The ring's top at radius 5.5 px around (50, 50): BGRA, so red is the third byte.
    const std::size_t offset = (45 * 100 + 50) * 4;
    EXPECT_GT(bytes[offset + 2], 100);
    EXPECT_LT(bytes[offset + 1], 40);
}

TEST(ScreenRecordCompositor, ChipFontHasEverySpecialKeySymbol) {
    const QFontMetricsF metrics(ScreenRecordCompositor::chipFont(18));
    for (const char32_t glyph : {U'⏎', U'⇥', U'⌫', U'⌦', U'←', U'→', U'↑', U'↓', U'·'}) {
        SCOPED_TRACE(static_cast<unsigned>(glyph));
        EXPECT_TRUE(metrics.inFontUcs4(glyph));
    }
    EXPECT_TRUE(QFontInfo(ScreenRecordCompositor::chipFont(18)).fixedPitch() ||
                ScreenRecordCompositor::chipFont(18).family().contains(QStringLiteral("Mono")));
}

} // namespace
} // namespace tavrilune
