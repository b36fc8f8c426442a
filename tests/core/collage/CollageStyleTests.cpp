#include "core/collage/CollageStyle.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

CollageStyle decode(const std::string& text) { return fromJson<CollageStyle>(Json::parse(text)); }

TEST(CollageStyleTest, ConstructorClampsLengthsAndColourComponents) {
    const CollageStyle style(-5, 500, 201, 121, 41, CollageColorRGBA(1.5, -0.2, 0.5, 2),
                             CollageColorRGBA(std::nan(""), 0, 0, 1), "/tmp/bg.png");
    EXPECT_EQ(style.slotSpacing, 0);
    EXPECT_EQ(style.slotCornerRadius, 200);
    EXPECT_EQ(style.canvasCornerRadius, 200);
    EXPECT_EQ(style.outerPadding, 120);
    EXPECT_EQ(style.borderWidth, 40);
    EXPECT_EQ(style.borderColor, CollageColorRGBA(1, 0, 0.5, 1));
    EXPECT_EQ(style.backgroundColor.r, 0);
    EXPECT_EQ(style.backgroundImagePath, "/tmp/bg.png");
    EXPECT_EQ(CollageStyle(std::nan(""), 12, 0, 0, 0, {}, {}).slotSpacing, 0);
}

TEST(CollageStyleTest, EmptyOrNullStoredFormReadsAsDefault) {
    EXPECT_EQ(decode("{}"), CollageStyle::defaults());
    EXPECT_EQ(decode(R"({"slotSpacing":null,"slotCornerRadius":null,"canvasCornerRadius":null,)"
                     R"("outerPadding":null,"borderWidth":null,"borderColor":null,)"
                     R"("backgroundColor":null,"backgroundImagePath":null,"extra":true})"),
              CollageStyle::defaults());
    EXPECT_EQ(CollageStyle::defaults().borderColor, CollageColorRGBA::white());
    EXPECT_EQ(CollageStyle::defaults().backgroundColor, CollageColorRGBA::clear());
}

TEST(CollageStyleTest, ReadingClampsLengthsButKeepsStoredColoursExactly) {
    CollageStyle expected;
    expected.borderWidth = 40;
    EXPECT_EQ(decode(R"({"borderWidth":99})"), expected);
    EXPECT_EQ(decode(R"({"slotSpacing":-1,"outerPadding":500})").outerPadding, 120);

    const auto style = decode(R"({"backgroundColor":{"r":1.5,"g":-0.25,"b":0,"a":1}})");
    EXPECT_EQ(style.backgroundColor.r, 1.5);
    EXPECT_EQ(style.backgroundColor.g, -0.25);
    EXPECT_EQ(CollageColorRGBA(1.5, -0.25, 0, 1).r, 1);
    // An out-of-range colour written back reads back unchanged.
    EXPECT_EQ(decode(Json::write(toJson(style))), style);
}

TEST(CollageStyleTest, BackgroundImagePathIsWrittenOnlyWhenPresent) {
    CollageStyle style;
    EXPECT_FALSE(toJson(style).contains("backgroundImagePath"));
    EXPECT_EQ(Json::write(toJson(style)),
              R"({"backgroundColor":{"a":0,"b":0,"g":0,"r":0},"borderColor":{"a":1,"b":1,"g":1,"r":1},)"
              R"("borderWidth":0,"canvasCornerRadius":0,"outerPadding":0,"slotCornerRadius":0,"slotSpacing":0})");
    style.backgroundImagePath = "/home/u/图片/bg.png";
    EXPECT_EQ(toJson(style).at("backgroundImagePath"), "/home/u/图片/bg.png");
    EXPECT_EQ(decode(Json::write(toJson(style))), style);
}

TEST(CollageStyleTest, MistypedKeyOrIncompleteColourFailsTheStyle) {
    const char* cases[] = {
        R"({"slotSpacing":"3"})",
        R"({"borderWidth":true})",
        R"({"borderColor":"white"})",
        R"({"borderColor":{"r":1,"g":1,"b":1}})",
        R"({"backgroundColor":{"r":1,"g":1,"b":1,"a":null}})",
        R"({"backgroundColor":{"r":"1","g":1,"b":1,"a":1}})",
        R"({"backgroundColor":[0,0,0,0]})",
        R"({"backgroundImagePath":5})",
        R"([])",
        R"(null)",
    };
    for (const char* json : cases) {
        EXPECT_THROW(decode(json), JsonDecodingError) << json;
    }
}

TEST(CollageStyleTest, PresetsKeepTheirOrderAndSurviveTheStoredForm) {
    const auto& presets = CollageStylePreset::all();
    ASSERT_EQ(presets.size(), 5u);
    const char* expectedIDs[] = {"seamless", "gallery", "cards", "dark", "frame"};
    const char* expectedTitles[] = {"无缝", "留白", "圆角卡片", "深色", "白边相框"};
    for (std::size_t i = 0; i < presets.size(); ++i) {
        EXPECT_EQ(presets[i].id, expectedIDs[i]);
        EXPECT_EQ(presets[i].title, expectedTitles[i]);
        EXPECT_EQ(presets[i].style.borderColor, CollageColorRGBA::white());
        EXPECT_FALSE(presets[i].style.backgroundImagePath);
        EXPECT_EQ(decode(Json::write(toJson(presets[i].style))), presets[i].style) << presets[i].id;
    }
    EXPECT_EQ(presets[0].style, CollageStyle::defaults());
    EXPECT_EQ(presets[2].style,
              CollageStyle(24, 24, 32, 32, 0, CollageColorRGBA::white(), CollageColorRGBA(0.92, 0.92, 0.94, 1)));
    EXPECT_EQ(presets[3].style.backgroundColor, CollageColorRGBA(0.09, 0.09, 0.11, 1));
    EXPECT_EQ(presets[4].style.borderWidth, 6);
}

TEST(CollageStyleTest, PresetMatchesWhateverTheBackgroundImage) {
    const CollageStylePreset& gallery = CollageStylePreset::all()[1];
    CollageStyle style = gallery.applied(CollageStyle::defaults());
    EXPECT_TRUE(gallery.matches(style));
    style.backgroundImagePath = "/tmp/a.png";
    EXPECT_TRUE(gallery.matches(style));

    CollageStyle withImage = CollageStyle::defaults();
    withImage.backgroundImagePath = "/tmp/b.png";
    EXPECT_EQ(gallery.applied(withImage).backgroundImagePath, "/tmp/b.png");
    EXPECT_EQ(gallery.applied(withImage).slotSpacing, 16);

    style.outerPadding = 17;
    EXPECT_FALSE(gallery.matches(style));
    EXPECT_FALSE(CollageStylePreset::all()[0].matches(gallery.style));
}

TEST(CollageExportSizeTest, PixelSizeFollowsTheAspectWithHalvesRoundedUp) {
    const struct {
        CollageAspectRatio aspect;
        std::int64_t x1, x2, x3;
    } cases[] = {
        {CollageAspectRatio(1, 1), 1080, 2160, 3240},  {CollageAspectRatio(3, 4), 810, 1620, 2430},
        {CollageAspectRatio(4, 3), 1440, 2880, 4320},  {CollageAspectRatio(9, 16), 608, 1215, 1823},
        {CollageAspectRatio(16, 9), 1920, 3840, 5760}, {CollageAspectRatio(1, 100000), 1, 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CollageExportSize::pixelSize(c.aspect, CollageExportScale::x1),
                  (CollageExportSize::PixelSize{c.x1, 1080}));
        EXPECT_EQ(CollageExportSize::pixelSize(c.aspect, CollageExportScale::x2),
                  (CollageExportSize::PixelSize{c.x2, 2160}));
        EXPECT_EQ(CollageExportSize::pixelSize(c.aspect, CollageExportScale::x3),
                  (CollageExportSize::PixelSize{c.x3, 3240}));
    }
    // Widths beyond any real canvas stay a defined, positive number.
    const auto extreme = CollageExportSize::pixelSize(CollageAspectRatio(std::numeric_limits<std::int64_t>::max(), 1),
                                                      CollageExportScale::x3);
    EXPECT_GT(extreme.width, 0);
}

TEST(CollageExportScaleTest, OnlyOneTwoAndThreeAreScales) {
    EXPECT_EQ(fromIntegerRawValue<CollageExportScale>(0), std::nullopt);
    EXPECT_EQ(fromIntegerRawValue<CollageExportScale>(4), std::nullopt);
    EXPECT_EQ(fromIntegerRawValue<CollageExportScale>(3), CollageExportScale::x3);
    EXPECT_EQ(title(CollageExportScale::x2), "2x");
    EXPECT_EQ(CollageExportSize::styleScaleFactor(CollageExportScale::x3), 3.0);

    for (const auto scale : allCollageExportScales) {
        EXPECT_EQ(fromJson<CollageExportScale>(Json::parse(Json::write(toJson(scale)))), scale);
    }
    EXPECT_EQ(Json::write(toJson(CollageExportScale::x2)), "2");
    for (const char* json : {"0", "4", "-1", "2.5", "\"2\"", "null", "true"}) {
        EXPECT_THROW(fromJson<CollageExportScale>(Json::parse(json)), JsonDecodingError) << json;
    }
}

} // namespace
} // namespace tavrilune
