#include "core/capture/ScreenshotAnnotation.h"
#include "core/support/fake/SequentialUuidSource.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

using Kind = ScreenshotAnnotationKind;
using Color = ScreenshotAnnotationColor;

Uuid uuidNumber(std::uint8_t n) {
    Uuid id;
    id.bytes[15] = n;
    return id;
}

ScreenshotAnnotation annotation(Kind kind, double startX, double startY, double endX, double endY,
                                double lineWidth = 0.01, std::uint8_t id = 1) {
    return ScreenshotAnnotation::make({.id = uuidNumber(id),
                                       .kind = kind,
                                       .startX = startX,
                                       .startY = startY,
                                       .endX = endX,
                                       .endY = endY,
                                       .lineWidthNormalized = lineWidth});
}

ScreenshotAnnotation numbered(std::optional<std::int64_t> number, std::uint8_t id) {
    auto a = annotation(Kind::rectangle, 0.1, 0.1, 0.2, 0.2, 0.01, id);
    a.sequenceNumber = number;
    return a;
}

ScreenshotAnnotation read(const std::string& json) {
    SequentialUuidSource ids(99);
    return annotationFromJson(Json::parse(json), ids);
}

// MARK: Kinds, styles and labels

TEST(ScreenshotAnnotationKind, ToolOrderNamesAndNumbering) {
    const auto& kinds = allScreenshotAnnotationKinds();
    EXPECT_EQ(kinds[0], Kind::line);
    EXPECT_EQ(kinds[5], Kind::text);
    EXPECT_EQ(displayName(Kind::mosaic), "马赛克");
    EXPECT_EQ(fromRawValue<Kind>("rectangle"), Kind::rectangle);
    EXPECT_FALSE(fromRawValue<Kind>("ellipse"));
    EXPECT_TRUE(supportsSequenceNumber(Kind::text));
    EXPECT_FALSE(drawsSequenceBadge(Kind::text));
    EXPECT_TRUE(drawsSequenceBadge(Kind::arrow));
    EXPECT_FALSE(supportsSequenceNumber(Kind::pen));
    EXPECT_FALSE(supportsSequenceNumber(Kind::mosaic));
    EXPECT_EQ(title(ScreenshotLineStyle::wavy), "波浪线");
    EXPECT_EQ(fromRawValue<ScreenshotLineStyle>("dashed"), ScreenshotLineStyle::dashed);
}

TEST(ScreenshotAnnotation, SequenceLabelsAndDisplayText) {
    EXPECT_EQ(ScreenshotAnnotation::sequenceLabel(0), "");
    EXPECT_EQ(ScreenshotAnnotation::sequenceLabel(-3), "");
    EXPECT_EQ(ScreenshotAnnotation::sequenceLabel(1), "①");
    EXPECT_EQ(ScreenshotAnnotation::sequenceLabel(20), "⑳");
    EXPECT_EQ(ScreenshotAnnotation::sequenceLabel(21), "(21)");

    EXPECT_EQ(ScreenshotAnnotation::displayText("步骤", 3), "③ 步骤");
    EXPECT_EQ(ScreenshotAnnotation::displayText("步骤", std::nullopt), "步骤");
    EXPECT_EQ(ScreenshotAnnotation::displayText("步骤", 0), "步骤");

    auto rectangle = numbered(2, 1);
    EXPECT_EQ(rectangle.displayText(), "");
    auto text = ScreenshotAnnotation::make({.kind = Kind::text, .text = "注意", .sequenceNumber = 2});
    EXPECT_EQ(text.displayText(), "② 注意");
}

// MARK: Making

TEST(ScreenshotAnnotation, MakeNormalisesPerKind) {
    auto make = [](Kind kind, auto&& change) {
        ScreenshotAnnotation fields{.kind = kind};
        change(fields);
        return ScreenshotAnnotation::make(fields);
    };
    EXPECT_EQ(make(Kind::rectangle, [](auto& a) { a.sequenceNumber = 0; }).sequenceNumber, 1);
    EXPECT_EQ(make(Kind::pen, [](auto& a) { a.sequenceNumber = 4; }).sequenceNumber, std::nullopt);
    EXPECT_EQ(make(Kind::mosaic, [](auto& a) { a.sequenceNumber = 4; }).sequenceNumber, std::nullopt);
    EXPECT_EQ(make(Kind::arrow, [](auto& a) { a.curvature = 3; }).curvature, 1);
    EXPECT_EQ(make(Kind::arrow, [](auto& a) { a.curvature = -0.4; }).curvature, -0.4);
    EXPECT_EQ(make(Kind::arrow, [](auto& a) { a.curvature = INFINITY; }).curvature, 0);
    EXPECT_EQ(make(Kind::line, [](auto& a) { a.curvature = 0.5; }).curvature, 0);
    EXPECT_EQ(make(Kind::text, [](auto& a) { a.lineWidthNormalized = 0.5; }).lineWidthNormalized, 0.09);
    EXPECT_EQ(make(Kind::line, [](auto& a) { a.lineWidthNormalized = 0.5; }).lineWidthNormalized, 0.08);
    EXPECT_EQ(make(Kind::line, [](auto& a) { a.lineWidthNormalized = 0; }).lineWidthNormalized, 0.0002);
    EXPECT_EQ(make(Kind::rectangle, [](auto& a) { a.cornerRadiusNormalized = 2; }).cornerRadiusNormalized, 1);
    EXPECT_EQ(make(Kind::arrow, [](auto& a) { a.cornerRadiusNormalized = 0.3; }).cornerRadiusNormalized, 0);
    EXPECT_EQ(make(Kind::arrow, [](auto& a) { a.lineStyle = ScreenshotLineStyle::dashed; }).lineStyle,
              ScreenshotLineStyle::solid);
    EXPECT_EQ(make(Kind::pen, [](auto& a) { a.lineStyle = ScreenshotLineStyle::wavy; }).lineStyle,
              ScreenshotLineStyle::wavy);
    EXPECT_TRUE(make(Kind::line, [](auto& a) { a.points = {{0.1, 0.1}}; }).points.empty());

    const auto clampedLine = make(Kind::line, [](auto& a) {
        a.startX = -1;
        a.startY = 1.5;
        a.endX = std::nan("");
        a.endY = 0.3;
    });
    EXPECT_EQ(clampedLine.startX, 0);
    EXPECT_EQ(clampedLine.startY, 1);
    EXPECT_EQ(clampedLine.endX, 0);
    EXPECT_EQ(clampedLine.endY, 0.3);
}

TEST(ScreenshotAnnotation, PenTakesTheBoundingBoxOfItsClampedPoints) {
    const auto pen = ScreenshotAnnotation::make({.kind = Kind::pen, .points = {{0.2, 0.9}, {0.6, 0.1}, {1.4, -0.5}}});
    EXPECT_EQ(pen.points, (std::vector<ScreenshotPoint>{{0.2, 0.9}, {0.6, 0.1}, {1, 0}}));
    EXPECT_EQ(pen.startX, 0.2);
    EXPECT_EQ(pen.startY, 0);
    EXPECT_EQ(pen.endX, 1);
    EXPECT_EQ(pen.endY, 0.9);
}

// MARK: Stored form

TEST(ScreenshotAnnotation, ReadingKeepsStoredGeometryAndTakesDefaults) {
    const auto a = read(R"({"kind":"line","startX":1.4,"startY":-0.2,"endX":0.5,"endY":0.5,
                            "lineWidthNormalized":0.3,"lineStyle":"zigzag"})");
    EXPECT_EQ(a.startX, 1.4);
    EXPECT_EQ(a.startY, -0.2);
    EXPECT_EQ(a.lineWidthNormalized, 0.3);
    EXPECT_EQ(a.lineStyle, ScreenshotLineStyle::solid);
    EXPECT_EQ(a.id, SequentialUuidSource(99).next());
    EXPECT_EQ(a.color, Color::red());
    EXPECT_EQ(a.text, "");

    const auto b = read(R"({"kind":"arrow","startX":0,"startY":0,"endX":1,"endY":1,"lineStyle":7})");
    EXPECT_EQ(b.lineWidthNormalized, 0.012);
    EXPECT_EQ(b.lineStyle, ScreenshotLineStyle::solid);

    // The rules of making still apply to everything but geometry and width.
    const auto c = read(R"({"kind":"rectangle","startX":0,"startY":0,"endX":1,"endY":1,"sequenceNumber":0,
                            "lineWidthNormalized":0,"lineStyle":"dashed","color":"Blue"})");
    EXPECT_EQ(c.sequenceNumber, 1);
    EXPECT_EQ(c.lineWidthNormalized, 0.0002);
    EXPECT_EQ(c.lineStyle, ScreenshotLineStyle::solid);
    EXPECT_EQ(c.color, Color::red());

    const auto pen = read(R"({"kind":"pen","startX":-0.5,"startY":0,"endX":1.5,"endY":1,"sequenceNumber":3,
                              "points":[{"x":-0.5,"y":0},{"x":1.5,"y":1}]})");
    EXPECT_EQ(pen.points, (std::vector<ScreenshotPoint>{{-0.5, 0}, {1.5, 1}}));
    EXPECT_EQ(pen.startX, -0.5);
    EXPECT_EQ(pen.sequenceNumber, std::nullopt);
}

TEST(ScreenshotAnnotation, ReadingFailsOnMissingCoordinatesUnknownKindsAndWrongTypes) {
    const char* broken[] = {
        R"({"kind":"ellipse","startX":0,"startY":0,"endX":1,"endY":1})",
        R"({"startX":0,"startY":0,"endX":1,"endY":1})",
        R"({"kind":"line","startY":0,"endX":1,"endY":1})",
        R"({"kind":"line","startX":"0","startY":0,"endX":1,"endY":1})",
        R"({"kind":"line","startX":0,"startY":0,"endX":1,"endY":1,"text":5})",
        R"({"kind":"line","startX":0,"startY":0,"endX":1,"endY":1,"color":16711680})",
        R"({"kind":"line","startX":0,"startY":0,"endX":1,"endY":1,"sequenceNumber":"2"})",
        R"({"kind":"line","startX":0,"startY":0,"endX":1,"endY":1,"points":[{"x":0}]})",
        R"({"kind":"line","startX":0,"startY":0,"endX":1,"endY":1,"id":"not-a-uuid"})",
        R"({"kind":"line","startX":0,"startY":0,"endX":1,"endY":1,"curvature":true})",
    };
    for (const char* json : broken) {
        EXPECT_THROW(read(json), JsonDecodingError) << json;
    }
}

TEST(ScreenshotAnnotation, WritingGivesTheStoredFormAndReadsBackEqual) {
    auto a = ScreenshotAnnotation::make({.id = uuidNumber(7),
                                         .kind = Kind::arrow,
                                         .startX = 0.25,
                                         .startY = 0.5,
                                         .endX = 0.75,
                                         .endY = 0.5,
                                         .color = Color(0x123456),
                                         .curvature = 0.5});
    EXPECT_EQ(Json::write(toJson(a)),
              R"({"color":"#123456","cornerRadiusNormalized":0,"curvature":0.5,"endX":0.75,"endY":0.5,)"
              R"("id":"00000000-0000-0000-0000-000000000007","kind":"arrow","lineStyle":"solid",)"
              R"("lineWidthNormalized":0.012,"points":[],"startX":0.25,"startY":0.5,"text":""})");
    EXPECT_EQ(fromJson<ScreenshotAnnotation>(toJson(a)), a);

    auto pen = ScreenshotAnnotation::make({.id = uuidNumber(8),
                                           .kind = Kind::pen,
                                           .lineStyle = ScreenshotLineStyle::wavy,
                                           .points = {{0.1, 0.2}, {0.3, 0.4}}})
                   .moved(0.8, 0);
    auto text =
        ScreenshotAnnotation::make({.id = uuidNumber(9), .kind = Kind::text, .text = "标题", .sequenceNumber = 4});
    EXPECT_EQ(toJson(text)["sequenceNumber"], 4);
    EXPECT_EQ(fromJson<ScreenshotAnnotation>(Json::parse(Json::write(toJson(pen)))), pen);
    EXPECT_EQ(fromJson<ScreenshotAnnotation>(Json::parse(Json::write(toJson(text)))), text);
}

// MARK: Colours

TEST(ScreenshotAnnotationColor, StringForms) {
    const struct {
        const char* text;
        std::optional<std::uint32_t> hex;
    } cases[] = {
        {" \tred\t ", 0xFF3B30},  {"Blue", std::nullopt},     {"#ff9400", 0xFF9400},     {"#1a2B3c", 0x1A2B3C},
        {"#12345", std::nullopt}, {"#1234567", std::nullopt}, {"#+12345", std::nullopt}, {"123456", std::nullopt},
        {"red\n", std::nullopt},  {"", std::nullopt},         {"black", 0x14141A},
    };
    for (const auto& c : cases) {
        const auto color = Color::fromString(c.text);
        ASSERT_EQ(color.has_value(), c.hex.has_value()) << c.text;
        if (color) {
            EXPECT_EQ(color->hex, *c.hex) << c.text;
        }
    }

    EXPECT_EQ(Color::fromString("#ff9400")->stringValue(), "orange");
    EXPECT_EQ(Color(0x14141A).stringValue(), "black");
    EXPECT_EQ(Color(0x0a0b0c).stringValue(), "#0A0B0C");
    EXPECT_EQ(Color(0xFF0A0B0C).hex, 0x0A0B0Cu);
    EXPECT_EQ(Color::purple().title(), "紫色");
    EXPECT_EQ(Color(0xABCDEF).title(), "#ABCDEF");
    EXPECT_EQ(Color::red().hexString(), "#FF3B30");
    EXPECT_TRUE(Color::green().isPreset());
    EXPECT_FALSE(Color::white().isPreset());
    EXPECT_EQ(Color::defaults(), Color::red());
    EXPECT_EQ(Color(0xFF0000).rgb(), (Color::RGB{1, 0, 0}));

    EXPECT_EQ(Json::write(toJson(Color::blue())), R"("blue")");
    EXPECT_EQ(fromJson<Color>(Json::parse(R"("Blue")")), Color::red());
    EXPECT_EQ(fromJson<Color>(Json::parse(R"("#ABCDEF")")), Color(0xABCDEF));
    EXPECT_THROW(fromJson<Color>(Json::parse("16711680")), JsonDecodingError);
}

TEST(ScreenshotAnnotationColor, FromChannelsRoundsHalvesAwayFromZeroAndZeroesBadChannels) {
    EXPECT_EQ(Color::fromRGB(2, -1, std::nan("")).hex, 0xFF0000u);
    EXPECT_EQ(Color::fromRGB(INFINITY, 0.5, 0.002).hex, 0x008001u);
}

// MARK: Policies

TEST(ScreenshotAnnotationNumbering, NextNumberAndRenumber) {
    EXPECT_EQ(ScreenshotAnnotationNumbering::nextNumber({}), 1);
    EXPECT_EQ(ScreenshotAnnotationNumbering::nextNumber({numbered(std::nullopt, 1)}), 1);
    EXPECT_EQ(ScreenshotAnnotationNumbering::nextNumber({numbered(2, 1), numbered(7, 2)}), 8);
    EXPECT_EQ(ScreenshotAnnotationNumbering::nextNumber({numbered(std::numeric_limits<std::int64_t>::max(), 1)}),
              std::numeric_limits<std::int64_t>::max());

    const auto renumbered =
        ScreenshotAnnotationNumbering::renumber({numbered(7, 1), numbered(std::nullopt, 2), numbered(2, 3)});
    ASSERT_EQ(renumbered.size(), 3u);
    EXPECT_EQ(renumbered[0].sequenceNumber, 1);
    EXPECT_EQ(renumbered[1].sequenceNumber, std::nullopt);
    EXPECT_EQ(renumbered[2].sequenceNumber, 2);
    EXPECT_EQ(renumbered[2].id, uuidNumber(3));
}

TEST(ScreenshotAnnotationRecolor, TargetIsTheSelectedOrNewestUnlessMosaicOrSameColour) {
    using ScreenshotAnnotationRecolor::targetIndex;
    const std::vector<ScreenshotAnnotation> list{annotation(Kind::line, 0, 0, 1, 1, 0.01, 1),
                                                 annotation(Kind::mosaic, 0, 0, 1, 1, 0.01, 2),
                                                 annotation(Kind::arrow, 0, 0, 1, 1, 0.01, 3)};
    EXPECT_EQ(targetIndex({}, std::nullopt, Color::blue()), std::nullopt);
    EXPECT_EQ(targetIndex(list, std::nullopt, Color::blue()), 2u);
    EXPECT_EQ(targetIndex(list, std::nullopt, Color::red()), std::nullopt);
    EXPECT_EQ(targetIndex(list, uuidNumber(1), Color::blue()), 0u);
    EXPECT_EQ(targetIndex(list, uuidNumber(2), Color::blue()), std::nullopt);
    EXPECT_EQ(targetIndex(list, uuidNumber(9), Color::blue()), std::nullopt);
}

TEST(ScreenshotAnnotation, MovingKeepsInsideOrAtLeastTouching) {
    const auto inside = annotation(Kind::line, 0.2, 0.5, 0.7, 0.5);
    const auto moved = inside.moved(0.5, 0);
    EXPECT_DOUBLE_EQ(moved.startX, 0.5);
    EXPECT_DOUBLE_EQ(moved.endX, 1.0);

    auto crossing = inside;
    crossing.startX = 0.8;
    crossing.endX = 1.2;
    EXPECT_DOUBLE_EQ(crossing.moved(1, 0).startX, 1.0);
    EXPECT_DOUBLE_EQ(crossing.moved(-5, 0).startX, -0.4);

    const auto pen = ScreenshotAnnotation::make({.kind = Kind::pen, .points = {{0.1, 0.1}, {0.3, 0.2}}});
    const auto movedPen = pen.moved(-1, 0.1);
    EXPECT_DOUBLE_EQ(movedPen.points[0].x, 0.0);
    EXPECT_DOUBLE_EQ(movedPen.points[1].y, 0.3);
    EXPECT_EQ(pen.moved(std::nan(""), 0), pen);
}

TEST(ScreenshotAnnotationTransform, RebaseKeepsScreenPositionsAndStrokeSize) {
    const ScreenshotRect from{100, 100, 200, 100};
    auto a = annotation(Kind::rectangle, 0.25, 0.5, 0.75, 1.0, 0.02);
    a.cornerRadiusNormalized = 0.1;

    EXPECT_EQ(ScreenshotAnnotationTransform::rebase({a}, from, from), std::vector{a});
    EXPECT_EQ(ScreenshotAnnotationTransform::rebase({a}, from, {0, 0, 0, 100}), std::vector{a});
    EXPECT_TRUE(ScreenshotAnnotationTransform::rebase({}, from, from).empty());

    // Twice as large, grown right and downwards (the top edge stays at y 200).
    const auto rebased = ScreenshotAnnotationTransform::rebase({a}, from, {100, 0, 400, 200});
    ASSERT_EQ(rebased.size(), 1u);
    EXPECT_DOUBLE_EQ(rebased[0].startX, 0.125);
    EXPECT_DOUBLE_EQ(rebased[0].startY, 0.25);
    EXPECT_DOUBLE_EQ(rebased[0].endX, 0.375);
    EXPECT_DOUBLE_EQ(rebased[0].endY, 0.5);
    EXPECT_DOUBLE_EQ(rebased[0].lineWidthNormalized, 0.01);
    EXPECT_DOUBLE_EQ(rebased[0].cornerRadiusNormalized, 0.05);
}

TEST(ScreenshotAnnotation, RectangleCornerRadiusIsCappedByHalfTheShorterSide) {
    auto rectangle = annotation(Kind::rectangle, 0, 0, 1, 1);
    rectangle.cornerRadiusNormalized = 0.1;
    EXPECT_DOUBLE_EQ(rectangle.rectangleCornerRadius(200, 100, 50), 20);
    EXPECT_DOUBLE_EQ(rectangle.rectangleCornerRadius(200, -30, 100), 15);
    EXPECT_EQ(annotation(Kind::line, 0, 0, 1, 1).rectangleCornerRadius(200, 100, 50), 0);
}

TEST(ScreenshotAnnotationHitTest, KindsAndTopmostFirst) {
    using namespace ScreenshotAnnotationHitTest;
    const double t = defaultNormalizedThreshold;

    const auto big = annotation(Kind::rectangle, 0.1, 0.1, 0.9, 0.9, 0.01, 1);
    EXPECT_TRUE(hits(big, 0.1, 0.5, t, 1));
    EXPECT_FALSE(hits(big, 0.5, 0.5, t, 1));
    EXPECT_TRUE(hits(annotation(Kind::mosaic, 0.4, 0.4, 0.42, 0.42), 0.41, 0.41, t, 1));

    const auto line = annotation(Kind::line, 0.1, 0.1, 0.9, 0.1, 0.01, 2);
    EXPECT_TRUE(hits(line, 0.5, 0.12, t, 1));
    EXPECT_FALSE(hits(line, 0.5, 0.13, t, 1));
    EXPECT_TRUE(hits(annotation(Kind::line, 0.3, 0.3, 0.3, 0.3), 0.31, 0.3, t, 1));

    const auto text = annotation(Kind::text, 0.2, 0.2, 0.4, 0.3, 0.01);
    EXPECT_TRUE(hits(text, 0.4 + 0.003, 0.25, 1, 1));
    EXPECT_FALSE(hits(text, 0.4 + 0.004, 0.25, 1, 1));

    auto curved = annotation(Kind::arrow, 0.2, 0.5, 0.8, 0.5, 0.001);
    curved.curvature = 0.5;
    // Bent by half its length: the apex is a quarter of the length off the chord.
    EXPECT_TRUE(hits(curved, 0.5, 0.35, t, 1));
    EXPECT_FALSE(hits(curved, 0.5, 0.5, t, 1));

    const auto pen = ScreenshotAnnotation::make(
        {.kind = Kind::pen, .lineWidthNormalized = 0.001, .points = {{0.1, 0.1}, {0.2, 0.1}, {0.2, 0.2}}});
    EXPECT_TRUE(hits(pen, 0.21, 0.15, t, 1));
    EXPECT_FALSE(hits(pen, 0.15, 0.15, t, 1));

    const auto over = annotation(Kind::line, 0.1, 0.5, 0.9, 0.5, 0.01, 3);
    EXPECT_EQ(ScreenshotAnnotationHitTest::annotation(0.1, 0.5, {big, over}, t, 1)->id, uuidNumber(3));
    EXPECT_EQ(ScreenshotAnnotationHitTest::annotation(0.5, 0.7, {big, over}, t, 1), std::nullopt);
}

TEST(ScreenshotSequenceBadgeGeometry, PlacesAboveTheStartAndFlipsAtTheTopEdge) {
    using namespace ScreenshotSequenceBadgeGeometry;
    const Layout up = layout(50, 100, 500, 4, 1000, true);
    EXPECT_DOUBLE_EQ(up.fontSize, 16);
    EXPECT_DOUBLE_EQ(up.radius, 12.48);
    EXPECT_DOUBLE_EQ(up.centerY, 100 + 19.28);
    EXPECT_EQ(up.centerX, 50);
    EXPECT_DOUBLE_EQ(layout(50, 100, 500, 4, 110, true).centerY, 100 - 19.28);

    EXPECT_DOUBLE_EQ(layout(50, 100, 500, 4, 0, false).centerY, 100 - 19.28);
    EXPECT_DOUBLE_EQ(layout(50, 10, 500, 4, 0, false).centerY, 10 + 19.28);
    EXPECT_DOUBLE_EQ(layout(0, 0, 100, 0, 1000, true).fontSize, 10);

    EXPECT_TRUE(usesDarkLabel(Color::yellow()));
    EXPECT_TRUE(usesDarkLabel(Color::white()));
    EXPECT_FALSE(usesDarkLabel(Color::red()));
    EXPECT_FALSE(usesDarkLabel(Color::blue()));
    EXPECT_FALSE(usesDarkLabel(Color::black()));
}

TEST(ScreenshotAnnotation, TextBoxEstimateCountsWideScalarsAndClamps) {
    // Short side 200, font 0.05 of it = 10: "AB" is 2 * 5.5 + 1.6 wide and 11.7 high.
    const auto latin = ScreenshotAnnotation::textBoxSize("AB", 0.05, 400, 200, std::nullopt);
    EXPECT_DOUBLE_EQ(latin.width, 12.6 / 400);
    EXPECT_DOUBLE_EQ(latin.height, 11.7 / 200);

    // "① 中": the circled digit and the space are narrow, the ideograph is wide.
    const auto numbered = ScreenshotAnnotation::textBoxSize("中", 0.1, 200, 200, 1);
    EXPECT_DOUBLE_EQ(numbered.width, (20 + 2 * 11 + 3.2) / 200);

    EXPECT_EQ(ScreenshotAnnotation::textBoxSize("", 0.001, 10000, 10000, std::nullopt),
              (ScreenshotAnnotation::TextBoxSize{0.02, 0.015}));
    EXPECT_EQ(ScreenshotAnnotation::textBoxSize(std::string(200, 'W'), 0.05, 400, 400, std::nullopt).width, 1);
}

} // namespace
} // namespace tavrilune
