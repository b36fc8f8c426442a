// The colour wheel's disc, slider and colour.

#include <gtest/gtest.h>

#include "core/capture/ScreenshotColorWheel.h"

namespace tavrilune {
namespace {

using namespace ScreenshotColorWheel;

constexpr double kDiameter = 150;

TEST(ScreenshotColorWheel, TheDiscGivesHueByDirectionAndSaturationByDistance) {
    const Position start{0.5, 0.5, 0.8};
    const Position centre = pick(start, 75, 75, kDiameter);
    EXPECT_DOUBLE_EQ(centre.hue, 0);
    EXPECT_DOUBLE_EQ(centre.saturation, 0);
    EXPECT_DOUBLE_EQ(centre.brightness, 0.8) << "the brightness is the slider's";
    const ScreenshotAnnotationColor grey = selectedColor(centre);
    EXPECT_EQ(grey.hex, 0xCCCCCCu) << "the grey of the brightness";

    // With y down, hue grows clockwise: right is red, down a quarter turn.
    EXPECT_DOUBLE_EQ(pick(start, 150, 75, kDiameter).hue, 0);
    EXPECT_DOUBLE_EQ(pick(start, 75, 150, kDiameter).hue, 0.25);
    EXPECT_DOUBLE_EQ(pick(start, 0, 75, kDiameter).hue, 0.5);
    EXPECT_DOUBLE_EQ(pick(start, 75, 0, kDiameter).hue, 0.75);
    EXPECT_DOUBLE_EQ(pick(start, 112.5, 75, kDiameter).saturation, 0.5);

    const Position outside = pick(start, 400, 75 + 325, kDiameter);
    EXPECT_DOUBLE_EQ(outside.saturation, 1) << "a drag past the rim stays on it";
    EXPECT_DOUBLE_EQ(outside.hue, 0.125);
}

TEST(ScreenshotColorWheel, TheColourIsRoundedToEightBitsFromHueSaturationAndBrightness) {
    struct Case {
        Position position;
        std::uint32_t hex;
    };
    const Case cases[] = {
        {{0, 1, 1}, 0xFF0000},       {{1.0 / 3, 1, 1}, 0x00FF00}, {{2.0 / 3, 1, 1}, 0x0000FF}, {{0.25, 1, 1}, 0x80FF00},
        {{0.5, 0.5, 0.5}, 0x408080}, {{0.9, 0, 1}, 0xFFFFFF},     {{0.1, 1, 0.05}, 0x0D0800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(selectedColor(c.position).hex, c.hex);
    }
    EXPECT_EQ(selectedColor({0, 1, 1}).hexString(), "#FF0000");
    EXPECT_EQ(selectedColor({0.58, 0.7, 0.9}).hexString().size(), 7U);
}

TEST(ScreenshotColorWheel, TheWheelStartsFromTheCurrentColourWithAFloorOnBrightness) {
    const Position black = start(ScreenshotAnnotationColor(0x000000));
    EXPECT_DOUBLE_EQ(black.brightness, minimumBrightness);
    EXPECT_DOUBLE_EQ(black.hue, 0);
    EXPECT_DOUBLE_EQ(black.saturation, 0);
    const Position named = start(ScreenshotAnnotationColor::black());
    EXPECT_DOUBLE_EQ(named.brightness, 26.0 / 255);
    EXPECT_DOUBLE_EQ(start(ScreenshotAnnotationColor(0x808080)).hue, 0) << "greys have no hue";

    for (const ScreenshotAnnotationColor& preset : ScreenshotAnnotationColor::presets()) {
        SCOPED_TRACE(preset.hexString());
        EXPECT_EQ(selectedColor(start(preset)), preset) << "a preset comes back unchanged";
    }
}

} // namespace
} // namespace tavrilune
