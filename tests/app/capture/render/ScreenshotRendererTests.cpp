#include "app/capture/render/ScreenshotRenderer.h"

#include <cmath>
#include <future>
#include <numbers>

#include <QPainter>
#include <QtMath>
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "app/capture/render/ScreenshotRenderSnapshot.h"
#include "core/capture/ScreenshotArrowGeometry.h"
#include "core/capture/ScreenshotPenGeometry.h"

namespace tavrilune {
namespace {

using test::annotation;
using test::decodePNG;
using test::isInk;
using Kind = ScreenshotAnnotationKind;

int distance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

ScreenshotStyle plainStyle(double padding = 0, bool shadow = false, double cornerRadius = 0) {
    ScreenshotStyle style;
    style.contentPadding = padding;
    style.shadowEnabled = shadow;
    style.cornerRadius = cornerRadius;
    return style;
}

// A 200 × 100 white capture of a 100 × 50 point selection (2 pixels a point) with the
// annotations, no padding and square corners.
QImage renderOnWhite(const std::vector<ScreenshotAnnotation>& annotations, const char* name = nullptr) {
    const QImage capture = test::filled(200, 100, Qt::white);
    const QImage image = decodePNG(ScreenshotRenderer::compose(capture, 100, annotations, plainStyle(), std::nullopt));
    if (name) {
        test::keepRender(image, QString::fromLatin1(name));
    }
    return image;
}

TEST(ScreenshotRenderer, CropCutsTheSelectionAtTheScreensScale) {
    // A screen of 200 × 150 points at (0, 0) shown by 400 × 300 pixels, with the pixel
    // column and row numbers in red and green.
    QImage screen(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) {
            screen.setPixel(x, y, qRgb(x % 256, y % 256, 0));
        }
    }
    const ScreenshotRect frame{0, 0, 200, 150};
    const struct {
        const char* name;
        ScreenshotRect selection;
        QSize size;
        QPoint topLeftPixel;
    } cases[] = {
        // 100 × 50 points whose top edge is at y 130: pixel row (150 − 130) × 2.
        {"inside", {20, 80, 100, 50}, {200, 100}, {40, 40}},
        {"dragged the other way", {120, 130, -100, -50}, {200, 100}, {40, 40}},
        {"partly outside", {150, 100, 100, 100}, {100, 100}, {300, 0}},
        {"fractional, rounded outwards", {10.3, 50.2, 20.1, 10.1}, {41, 21}, {20, 179}},
        {"entirely outside", {300, 0, 50, 50}, {}, {}},
        {"under a pixel thin", {20, 80, 0.4, 50}, {}, {}},
        {"empty", {20, 80, 0, 50}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage cropped = ScreenshotRenderer::crop(screen, frame, c.selection);
        if (c.size.isEmpty()) {
            EXPECT_TRUE(cropped.isNull());
            continue;
        }
        ASSERT_EQ(cropped.size(), c.size);
        EXPECT_EQ(cropped.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(cropped.pixel(0, 0), qRgb(c.topLeftPixel.x() % 256, c.topLeftPixel.y() % 256, 0));
    }
    EXPECT_TRUE(ScreenshotRenderer::crop(screen, {0, 0, 0, 150}, {20, 80, 100, 50}).isNull());

    // The crop owns its pixels: painting the screen afterwards leaves it alone.
    const QImage cropped = ScreenshotRenderer::crop(screen, frame, {20, 80, 100, 50});
    screen.fill(Qt::black);
    EXPECT_EQ(cropped.pixel(0, 0), qRgb(40, 40, 0));
}

TEST(ScreenshotRenderer, PaddingAndShadowSurroundTheContent) {
    const QImage capture = test::filled(200, 100, QColor(40, 120, 200));

    const QImage padded = decodePNG(ScreenshotRenderer::compose(capture, 100, {}, plainStyle(24), std::nullopt));
    ASSERT_EQ(padded.size(), QSize(296, 196));
    EXPECT_EQ(qAlpha(padded.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(padded.pixel(47, 47)), 0);
    EXPECT_EQ(padded.pixel(48, 48), qRgb(40, 120, 200));
    EXPECT_EQ(padded.pixel(247, 147), qRgb(40, 120, 200));
    EXPECT_EQ(qAlpha(padded.pixel(248, 148)), 0);

    const QImage shadowed =
        decodePNG(ScreenshotRenderer::compose(capture, 100, {}, plainStyle(24, true, 8), std::nullopt));
    test::keepRender(shadowed, QStringLiteral("screenshot-export-shadow"));
    ASSERT_EQ(shadowed.size(), QSize(296, 196));
    // The shadow falls 11.76 pixels down: more of it below the content than above.
    const int below = qAlpha(shadowed.pixel(148, 160));
    const int above = qAlpha(shadowed.pixel(148, 35));
    EXPECT_GT(below, above);
    EXPECT_GT(below, 20);
    EXPECT_LT(qAlpha(shadowed.pixel(148, 160)), 0.42 * 255 + 1);
    EXPECT_EQ(qRed(shadowed.pixel(148, 160)), 0);
    EXPECT_EQ(qAlpha(shadowed.pixel(0, 0)), 0);

    // No padding means no blur, so no shadow and no canvas: the content alone.
    const QImage bare = decodePNG(ScreenshotRenderer::compose(capture, 100, {}, plainStyle(0, true), std::nullopt));
    EXPECT_EQ(bare.size(), QSize(200, 100));
    EXPECT_EQ(bare.pixel(0, 0), qRgb(40, 120, 200));

    EXPECT_FALSE(ScreenshotRenderer::compose(QImage(), 100, {}, plainStyle(), std::nullopt));
}

TEST(ScreenshotRenderer, LargeExportsKeepStraightColoursAndTransparentPadding) {
    // Large enough for the canvas to be mapped memory of its own; one half-transparent
    // pixel shows the colours are written straight, not premultiplied.
    QImage capture = test::filled(1200, 800, QColor(40, 120, 200));
    capture.setPixel(0, 0, qPremultiply(qRgba(200, 100, 0, 128)));
    const QImage image = decodePNG(ScreenshotRenderer::compose(capture, 600, {}, plainStyle(24), std::nullopt));
    ASSERT_EQ(image.size(), QSize(1296, 896));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(image.pixel(48, 48), qUnpremultiply(qPremultiply(qRgba(200, 100, 0, 128))));
    EXPECT_EQ(image.pixel(600, 400), qRgb(40, 120, 200));
    EXPECT_EQ(qAlpha(image.pixel(1295, 895)), 0);
}

TEST(ScreenshotRenderer, CornersRoundUpToAPillAndNotBelowAQuarterPixel) {
    const QImage capture = test::filled(200, 100, QColor(40, 120, 200));
    // 80 points is 160 pixels, limited to half the shorter side.
    const QImage pill =
        decodePNG(ScreenshotRenderer::compose(capture, 100, {}, plainStyle(0, false, 80), std::nullopt));
    test::keepRender(pill, QStringLiteral("screenshot-export-pill"));
    EXPECT_EQ(qAlpha(pill.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(pill.pixel(5, 5)), 0);
    EXPECT_EQ(qAlpha(pill.pixel(2, 50)), 255);
    EXPECT_EQ(qAlpha(pill.pixel(100, 1)), 255);
    EXPECT_EQ(qAlpha(pill.pixel(199, 99)), 0);

    const QImage rounded =
        decodePNG(ScreenshotRenderer::compose(capture, 100, {}, plainStyle(0, false, 6), std::nullopt));
    EXPECT_EQ(qAlpha(rounded.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(rounded.pixel(12, 0)), 255);
    EXPECT_GT(qAlpha(rounded.pixel(3, 3)), 0);

    const QImage square =
        decodePNG(ScreenshotRenderer::compose(capture, 100, {}, plainStyle(0, false, 0.125), std::nullopt));
    EXPECT_EQ(qAlpha(square.pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(square.pixel(199, 99)), 255);
}

TEST(ScreenshotRenderer, MosaicTilesAreFlatAlignedAndUnderEveryOtherAnnotation) {
    // Noise, so that a smoothed tile could not look flat by chance.
    QImage capture(70, 20, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 70; ++x) {
            const unsigned v = static_cast<unsigned>(x * 7919 + y * 104729) * 2654435761u;
            capture.setPixel(x, y, qRgb(v >> 24, (v >> 16) & 255, (v >> 8) & 255));
        }
    }
    // 35 × 10 points in blocks of 14: three columns, one row.
    const QImage sample = ScreenshotRenderer::makeMosaicSample(capture, 35, 10, 14);
    ASSERT_EQ(sample.size(), QSize(3, 1));
    EXPECT_TRUE(ScreenshotRenderer::makeMosaicSample(capture, 35, 0, 14).isNull());
    EXPECT_TRUE(ScreenshotRenderer::makeMosaicSample(capture, 35, 10, -1).isNull());

    auto frame = annotation(Kind::rectangle, 0.1, 0.1, 0.9, 0.9, 0.2);
    frame.color = ScreenshotAnnotationColor::green();
    const auto left = annotation(Kind::mosaic, 0, 0, 0.5, 1);
    const auto right = annotation(Kind::mosaic, 0.5, 0, 1, 1);
    const QImage image =
        decodePNG(ScreenshotRenderer::compose(capture, 35, {frame, left, right}, plainStyle(), sample));
    ASSERT_EQ(image.size(), QSize(70, 20));
    test::keepRender(image.scaled(350, 100), QStringLiteral("screenshot-export-mosaic"));

    // The sample's three pixels stretched over the whole width, across both boxes, away
    // from the rectangle's sides (4 px wide at x 7 and 63) and the tiles' borders.
    for (int x = 0; x < 70; ++x) {
        const double column = (x + 0.5) * 3 / 70;
        if ((x >= 4 && x <= 10) || (x >= 60 && x <= 66) || std::abs(column - std::round(column)) < 0.05) {
            continue;
        }
        EXPECT_EQ(image.pixel(x, 10), sample.pixel(static_cast<int>(column), 0)) << x;
    }
    // The rectangle's top side, over the mosaic.
    EXPECT_EQ(image.pixel(35, 2), qRgb(0x33, 0xC7, 0x59));

    EXPECT_FALSE(ScreenshotRenderer::compose(capture, 35, {left}, plainStyle(), std::nullopt));
    EXPECT_TRUE(ScreenshotRenderer::compose(capture, 35, {frame}, plainStyle(), std::nullopt));
}

TEST(ScreenshotRenderer, CapsFollowTheKindOfStroke) {
    // 6-pixel strokes along y 50 from x 40 to 160.
    auto straight = annotation(Kind::arrow, 0.2, 0.5, 0.8, 0.5, 0.06);
    auto curved = straight;
    curved.curvature = 0.0001;
    auto line = annotation(Kind::line, 0.2, 0.5, 0.8, 0.5, 0.06);
    const QImage arrows = renderOnWhite({straight}, "screenshot-stroke-straight-arrow");
    const QImage curvedArrow = renderOnWhite({curved});
    const QImage lines = renderOnWhite({line});

    EXPECT_TRUE(isInk(arrows, 41, 50));
    EXPECT_FALSE(isInk(arrows, 38, 50));
    EXPECT_TRUE(isInk(curvedArrow, 38, 50));
    EXPECT_TRUE(isInk(lines, 38, 50));
    EXPECT_TRUE(isInk(lines, 161, 50));
    EXPECT_FALSE(isInk(lines, 164, 50));

    // However thin the stroke, one pixel of it shows.
    auto hairline = annotation(Kind::line, 0.2, 0.505, 0.8, 0.505, 0.00001);
    const QImage thin = renderOnWhite({hairline});
    EXPECT_TRUE(isInk(thin, 100, 50));
    EXPECT_FALSE(isInk(thin, 100, 48));
}

TEST(ScreenshotRenderer, CurvedShapesBendToTheOverlaysSide) {
    auto arrow = annotation(Kind::arrow, 0.1, 0.5, 0.9, 0.5, 0.02);
    arrow.curvature = 0.28;
    const QImage bent = renderOnWhite({arrow}, "screenshot-stroke-curved-arrow");
    // The overlay's geometry for the same arrow in pixels, y down.
    const Point control = ScreenshotCurvedArrowGeometry::controlPoint(20, 50, 180, 50, 0.28, false);
    const QPointF middle(0.25 * 20 + 0.5 * control.x + 0.25 * 180, 0.25 * 50 + 0.5 * control.y + 0.25 * 50);
    EXPECT_TRUE(isInk(bent, qFloor(middle.x()), qFloor(middle.y())));
    EXPECT_FALSE(isInk(bent, qFloor(middle.x()), qFloor(100 - middle.y())));

    // The head points along the curve's end, not along the chord.
    const double head = std::max(100 * 0.03, 3.5 * 2);
    const auto alongCurve = ScreenshotArrowGeometry::layout(control.x, control.y, 180, 50, head, std::numbers::pi / 7);
    const auto alongChord = ScreenshotArrowGeometry::layout(20, 50, 180, 50, head, std::numbers::pi / 7);
    ASSERT_TRUE(alongCurve && alongChord);
    // Halfway from a wing to the middle of its head.
    const auto inside = [](const ScreenshotArrowLayout& a, const Point& wing) {
        const double cx = (a.tip.x + a.left.x + a.right.x) / 3;
        const double cy = (a.tip.y + a.left.y + a.right.y) / 3;
        return QPoint(qFloor((wing.x + cx) / 2), qFloor((wing.y + cy) / 2));
    };
    const QPoint curveWing = inside(*alongCurve, alongCurve->right);
    const QPoint chordWing = inside(*alongChord, alongChord->left);
    EXPECT_TRUE(isInk(bent, curveWing.x(), curveWing.y()));
    EXPECT_FALSE(isInk(bent, chordWing.x(), chordWing.y()));

    auto wave = annotation(Kind::line, 0.1, 0.5, 0.9, 0.5, 0.02);
    wave.lineStyle = ScreenshotLineStyle::wavy;
    const QImage wavy = renderOnWhite({wave}, "screenshot-stroke-wavy-line");
    const auto points = ScreenshotLineGeometry::wavePoints(20, 50, 180, 50, 2, false);
    const Point crest =
        *std::min_element(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.y < b.y; });
    ASSERT_LT(crest.y, 48);
    EXPECT_TRUE(isInk(wavy, qFloor(crest.x), qFloor(crest.y)));
    EXPECT_FALSE(isInk(wavy, qFloor(crest.x), qFloor(100 - crest.y)));
}

TEST(ScreenshotRenderer, DotsBadgesAndDegenerateArrows) {
    auto dot = annotation(Kind::pen, 0.5, 0.5, 0.5, 0.5, 0.1);
    dot.points = {{0.5, 0.5}};
    const QImage dotted = renderOnWhite({dot});
    EXPECT_TRUE(isInk(dotted, 100, 50));
    EXPECT_TRUE(isInk(dotted, 100, 46));
    EXPECT_FALSE(isInk(dotted, 100, 44));
    EXPECT_FALSE(isInk(dotted, 95, 45));

    auto empty = annotation(Kind::pen, 0.5, 0.5, 0.5, 0.5);
    EXPECT_TRUE(
        ScreenshotRenderer::compose(test::filled(200, 100, Qt::white), 100, {empty}, plainStyle(), std::nullopt));

    // A numbered arrow of no length: only its badge, above its start.
    auto point = annotation(Kind::arrow, 0.5, 0.7, 0.5, 0.7);
    point.sequenceNumber = 3;
    const QImage badgeOnly = renderOnWhite({point});
    const auto badge = ScreenshotSequenceBadgeGeometry::layout(100, 70, 100, 3, 0, false);
    EXPECT_LT(badge.centerY, 70);
    EXPECT_FALSE(isInk(badgeOnly, 100, 70));
    EXPECT_TRUE(isInk(badgeOnly, qRound(badge.centerX + badge.radius * 0.8), qRound(badge.centerY)));

    // Near the top edge the badge moves below the start; its "3" is black on yellow and
    // white on red.
    for (const auto& [color, label] : {std::pair{ScreenshotAnnotationColor::yellow(), QColor(Qt::black)},
                                       std::pair{ScreenshotAnnotationColor::red(), QColor(Qt::white)}}) {
        auto numbered = annotation(Kind::line, 0.3, 0.05, 0.9, 0.05, 0.02);
        numbered.sequenceNumber = 3;
        numbered.color = color;
        const QImage image =
            renderOnWhite({numbered}, color == ScreenshotAnnotationColor::yellow() ? "screenshot-badge-yellow"
                                                                                   : "screenshot-badge-red");
        const auto below = ScreenshotSequenceBadgeGeometry::layout(60, 5, 100, 2, 0, false);
        const auto rgb = color.rgb();
        const QColor fill = QColor::fromRgbF(rgb.red, rgb.green, rgb.blue);
        ASSERT_GT(below.centerY, 5);
        int labelPixels = 0;
        for (int y = qFloor(below.centerY - below.radius); y <= qCeil(below.centerY + below.radius); ++y) {
            for (int x = qFloor(below.centerX - below.radius); x <= qCeil(below.centerX + below.radius); ++x) {
                if (std::hypot(x + 0.5 - below.centerX, y + 0.5 - below.centerY) < below.radius - 1) {
                    const QColor pixel = image.pixelColor(x, y);
                    labelPixels += distance(pixel, label) < distance(pixel, fill);
                }
            }
        }
        EXPECT_GT(labelPixels, 8);
    }
}

TEST(ScreenshotRenderer, RendersOnSeveralThreadsAtOnce) {
    auto note = annotation(Kind::text, 0.1, 0.1, 0.9, 0.6, 0.1);
    note.text = "同时导出 at once";
    note.sequenceNumber = 2;
    auto arrow = annotation(Kind::arrow, 0.1, 0.9, 0.9, 0.7);
    arrow.sequenceNumber = 3;
    const QImage capture = test::filled(200, 100, Qt::white);
    const auto render = [&] {
        return ScreenshotRenderer::compose(capture, 100, {note, arrow}, plainStyle(12, true, 6), std::nullopt);
    };
    const auto expected = render();
    ASSERT_TRUE(expected);
    std::vector<std::future<std::optional<std::vector<std::uint8_t>>>> renders;
    for (int i = 0; i < 4; ++i) {
        renders.push_back(std::async(std::launch::async, render));
    }
    for (auto& result : renders) {
        EXPECT_EQ(result.get(), expected);
    }
}

TEST(ScreenshotRenderer, AnnotationPaintingRunsOnAnyPainter) {
    // The overlay paints onto its own canvas with the same functions.
    QImage canvas = test::filled(100, 100, Qt::white);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        ScreenshotRenderer::drawAnnotations(painter, {annotation(Kind::rectangle, 0.1, 0.1, 0.5, 0.5)},
                                            QRectF(50, 50, 50, 50), 50, 1);
    }
    EXPECT_TRUE(isInk(canvas, 55, 55));
    EXPECT_FALSE(isInk(canvas, 5, 5));
    EXPECT_FALSE(isInk(canvas, 65, 65));
}

TEST(ScreenshotRenderSnapshot, AMosaicWithoutItsSampleMakesNoPicture) {
    // Forty million points across: more mosaic blocks than a bitmap can hold.
    ScreenshotRenderSnapshot snapshot{test::filled(1920, 1080, Qt::gray),
                                      {0, 0, 40'000'000, 1080},
                                      {0, 0, 40'000'000, 600},
                                      {annotation(Kind::mosaic, 0, 0, 0.5, 0.5)},
                                      plainStyle()};
    EXPECT_EQ(renderScreenshotPNG(snapshot), std::nullopt);
    snapshot.annotations.front().kind = Kind::rectangle;
    EXPECT_NE(renderScreenshotPNG(snapshot), std::nullopt);
}

} // namespace
} // namespace tavrilune
