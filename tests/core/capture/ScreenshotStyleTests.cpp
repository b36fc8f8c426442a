#include "core/capture/ScreenshotStyle.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

using Kind = ScreenshotAnnotationKind;

ScreenshotStyle readStyle(const std::string& json) { return fromJson<ScreenshotStyle>(Json::parse(json)); }

TEST(ScreenshotStyle, DefaultsAreTheFactoryLook) {
    const ScreenshotStyle style = ScreenshotStyle::defaults();
    EXPECT_EQ(style.cornerRadius, 0);
    EXPECT_FALSE(style.shadowEnabled);
    EXPECT_EQ(style.shadowBlur, 18);
    EXPECT_EQ(style.contentPadding, 24);
    EXPECT_EQ(style.strokeWidthNormalized, 0.012);
    EXPECT_EQ(style.textFontNormalized, 0.032);
    EXPECT_EQ(style.mosaicBlockSize, 14);
    EXPECT_FALSE(style.numberedTextEnabled);
    EXPECT_TRUE(style.renumberNumberedTextOnDelete);
    EXPECT_FALSE(style.arrowCurved);
    EXPECT_EQ(style.lineStyle, ScreenshotLineStyle::solid);
    EXPECT_EQ(style.rectangleCornerRadius, 0);
    EXPECT_EQ(style.lastAnnotationTool, Kind::rectangle);
    EXPECT_TRUE(style.rememberLastAnnotationTool);
    EXPECT_EQ(style.defaultAnnotationTool, Kind::rectangle);
    EXPECT_TRUE(style.toolSizesByDisplay.empty());
    EXPECT_EQ(style.annotationColor.hex, 0xFF3B30u);
    EXPECT_EQ(style.customAnnotationColor, std::nullopt);
    EXPECT_EQ(ScreenshotStyle::make(style), style);
}

TEST(ScreenshotStyle, MakingClampsEveryLimitedField) {
    const auto style = ScreenshotStyle::make({.cornerRadius = 500,
                                              .shadowBlur = -3,
                                              .contentPadding = 200,
                                              .strokeWidthNormalized = 0.2,
                                              .textFontNormalized = 0.001,
                                              .mosaicBlockSize = 2,
                                              .rectangleCornerRadius = 41});
    EXPECT_EQ(style.cornerRadius, 200);
    EXPECT_EQ(style.shadowBlur, 0);
    EXPECT_EQ(style.contentPadding, 120);
    EXPECT_EQ(style.strokeWidthNormalized, 0.05);
    EXPECT_EQ(style.textFontNormalized, 0.022);
    EXPECT_EQ(style.mosaicBlockSize, 6);
    EXPECT_EQ(style.rectangleCornerRadius, 40);

    EXPECT_EQ(ScreenshotStyle::make({.rectangleCornerRadius = std::nan("")}).rectangleCornerRadius, 0);
    EXPECT_EQ(ScreenshotStyle::make({.rectangleCornerRadius = INFINITY}).rectangleCornerRadius, 0);
    // No NaN may reach the stored form, which cannot hold one.
    EXPECT_EQ(ScreenshotStyle::make({.shadowBlur = std::nan("")}).shadowBlur, 0);
    EXPECT_EQ(ScreenshotToolSizes::make(std::nan(""), 1), (ScreenshotToolSizes{0.0025, 0.09}));
}

TEST(ScreenshotStyle, EveryStyleRoundTripsThroughItsStoredForm) {
    ScreenshotStyle custom = ScreenshotStyle::make({.cornerRadius = 12.5,
                                                    .shadowEnabled = true,
                                                    .lineStyle = ScreenshotLineStyle::wavy,
                                                    .lastAnnotationTool = Kind::arrow,
                                                    .defaultAnnotationTool = Kind::text,
                                                    .annotationColor = ScreenshotAnnotationColor::green(),
                                                    .customAnnotationColor = ScreenshotAnnotationColor(0x123456)});
    custom.rememberToolSizes(ScreenshotToolSizes::make(0.02, 0.04), "1512x982@2x");

    for (const ScreenshotStyle& style : {ScreenshotStyle::defaults(), custom}) {
        EXPECT_EQ(fromJson<ScreenshotStyle>(Json::parse(Json::write(toJson(style)))), style);
    }

    const JsonValue written = toJson(custom);
    EXPECT_EQ(written.at("annotationColor"), "green");
    EXPECT_EQ(written.at("customAnnotationColor"), "#123456");
    EXPECT_EQ(written.at("toolSizesByDisplay").at("1512x982@2x").at("textFontNormalized"), 0.04);
    EXPECT_EQ(written.at("lastAnnotationTool"), "arrow");
    EXPECT_FALSE(written.contains("shadowPadding"));
    EXPECT_FALSE(toJson(ScreenshotStyle::defaults()).contains("customAnnotationColor"));
}

TEST(ScreenshotStyle, MissingKeysTakeDefaultsAndPaddingFallsBackToTheOlderKey) {
    EXPECT_EQ(readStyle("{}"), ScreenshotStyle::defaults());
    EXPECT_EQ(readStyle(R"({"shadowPadding":30})").contentPadding, 30);
    EXPECT_EQ(readStyle(R"({"shadowPadding":30,"contentPadding":10})").contentPadding, 10);
    EXPECT_EQ(readStyle(R"({"contentPadding":500})").contentPadding, 120);
    EXPECT_EQ(readStyle(R"({"shadowPadding":-8})").contentPadding, 0);
    EXPECT_EQ(readStyle(R"({"cornerRadius":null})").cornerRadius, 0);
    EXPECT_EQ(readStyle(R"({"strokeWidthNormalized":1})").strokeWidthNormalized, 0.05);
}

TEST(ScreenshotStyle, UnreadableToolAndColourFieldsFallBackWithoutLosingTheRest) {
    const auto style = readStyle(R"({"lineStyle":"zigzag","lastAnnotationTool":"ellipse",
        "rememberLastAnnotationTool":"yes","defaultAnnotationTool":3,"annotationColor":7,
        "customAnnotationColor":[1],"cornerRadius":9,"shadowEnabled":true})");
    EXPECT_EQ(style.lineStyle, ScreenshotLineStyle::solid);
    EXPECT_EQ(style.lastAnnotationTool, Kind::rectangle);
    EXPECT_TRUE(style.rememberLastAnnotationTool);
    EXPECT_EQ(style.defaultAnnotationTool, Kind::rectangle);
    EXPECT_EQ(style.annotationColor, ScreenshotAnnotationColor::red());
    EXPECT_EQ(style.customAnnotationColor, std::nullopt);
    EXPECT_EQ(style.cornerRadius, 9);
    EXPECT_TRUE(style.shadowEnabled);

    EXPECT_EQ(readStyle(R"({"annotationColor":"#ABCDEF","customAnnotationColor":"nonsense"})").customAnnotationColor,
              ScreenshotAnnotationColor::red());
    EXPECT_EQ(readStyle(R"({"annotationColor":" blue "})").annotationColor, ScreenshotAnnotationColor::blue());
}

TEST(ScreenshotStyle, OneUnreadableToolSizeEntryEmptiesTheMap) {
    const auto good = readStyle(R"({"toolSizesByDisplay":{"a":{"strokeWidthNormalized":1,"textFontNormalized":0}}})");
    EXPECT_EQ(good.toolSizesByDisplay.at("a"), (ScreenshotToolSizes{0.05, 0.022}));

    const char* unreadable[] = {
        R"({"toolSizesByDisplay":{"a":{"strokeWidthNormalized":0.01,"textFontNormalized":0.03},"b":{"strokeWidthNormalized":0.01}}})",
        R"({"toolSizesByDisplay":{"a":{"strokeWidthNormalized":0.01,"textFontNormalized":"big"}}})",
        R"({"toolSizesByDisplay":[]})",
    };
    for (const char* json : unreadable) {
        EXPECT_TRUE(readStyle(json).toolSizesByDisplay.empty()) << json;
    }
}

TEST(ScreenshotStyle, AWronglyTypedNumberOrFlagFailsTheStyle) {
    const char* broken[] = {
        R"({"cornerRadius":"12"})",
        R"({"shadowEnabled":1})",
        R"({"shadowBlur":true})",
        R"({"contentPadding":"24"})",
        R"({"contentPadding":10,"shadowPadding":"x"})",
        R"({"strokeWidthNormalized":[]})",
        R"({"textFontNormalized":{}})",
        R"({"mosaicBlockSize":"14"})",
        R"({"numberedTextEnabled":"false"})",
        R"({"renumberNumberedTextOnDelete":0})",
        R"({"arrowCurved":"no"})",
        R"({"rectangleCornerRadius":"0"})",
        R"("style")",
    };
    for (const char* json : broken) {
        EXPECT_THROW(readStyle(json), JsonDecodingError) << json;
    }
}

TEST(ScreenshotStyle, StartingToolFollowsTheRememberSwitch) {
    ScreenshotStyle style = ScreenshotStyle::make(
        {.lastAnnotationTool = Kind::pen, .rememberLastAnnotationTool = true, .defaultAnnotationTool = Kind::text});
    EXPECT_EQ(style.startingAnnotationTool(), Kind::pen);
    style.rememberLastAnnotationTool = false;
    EXPECT_EQ(style.startingAnnotationTool(), Kind::text);
}

TEST(ScreenshotStyle, ToolSizesAreRememberedPerDisplay) {
    ScreenshotStyle style = ScreenshotStyle::defaults();
    style.strokeWidthNormalized = 0.5; // set directly, past the limit
    EXPECT_EQ(style.toolSizes(std::nullopt), (ScreenshotToolSizes{0.05, 0.032}));
    EXPECT_EQ(style.toolSizes("unknown"), (ScreenshotToolSizes{0.05, 0.032}));

    const ScreenshotToolSizes sizes = ScreenshotToolSizes::make(0.02, 0.04);
    style.rememberToolSizes(sizes, "1440x900@1x");
    EXPECT_EQ(style.toolSizes("1440x900@1x"), sizes);
    EXPECT_EQ(style.strokeWidthNormalized, 0.02);
    EXPECT_EQ(style.textFontNormalized, 0.04);

    style.rememberToolSizes(ScreenshotToolSizes::make(0.01, 0.03), std::nullopt);
    EXPECT_EQ(style.toolSizes("1440x900@1x"), sizes);
    EXPECT_EQ(style.toolSizes(std::nullopt), (ScreenshotToolSizes{0.01, 0.03}));
}

TEST(ScreenshotStyle, SizeConversionsUseTheReferenceSide) {
    EXPECT_DOUBLE_EQ(ScreenshotStyle::annotationLineWidth(0.012, 0.5), 4.8);
    EXPECT_DOUBLE_EQ(ScreenshotStyle::annotationLineWidth(0.012, 800) * 800, 4.8);
    EXPECT_DOUBLE_EQ(ScreenshotStyle::annotationCornerRadius(10, 200), 0.05);
    EXPECT_DOUBLE_EQ(ScreenshotStyle::annotationCornerRadius(10, 0), 10);
}

TEST(ScreenshotDisplayProfile, KeyRoundsPointSizesAndWritesTheScale) {
    using ScreenshotDisplayProfile::key;
    EXPECT_EQ(key(1512, 982, 2), "1512x982@2x");
    EXPECT_EQ(key(1440, 900, 1), "1440x900@1x");
    EXPECT_EQ(key(1511.5, 981.5, 2), "1512x982@2x");
    EXPECT_EQ(key(1280.4, 800.6, 1.25), "1280x801@1.25x");
    EXPECT_EQ(key(1920, 1080, 1.5), "1920x1080@1.50x");
    EXPECT_EQ(key(-0.4, -2.5, 1), "0x-3@1x");
    // Not from a real display; must not reach an undefined integer conversion.
    EXPECT_EQ(key(std::nan(""), INFINITY, std::nan("")), "0x0@0x");
    EXPECT_EQ(key(1e300, 900, 2).size(), std::string("x900@2x").size() + 301);
}

} // namespace
} // namespace tavrilune
