// One probe for each row of how the overlay draws an annotation, on a 200 × 200
// selection painted onto a plain image.

#include <cmath>

#include <QPainter>
#include <gtest/gtest.h>

#include "app/capture/overlay/OverlayAnnotationDrawing.h"
#include "app/capture/render/ScreenshotTextLayout.h"
#include "tests/app/panels/design/DesignTestSupport.h"

namespace tavrilune {
namespace {

using test::near;

constexpr double kSide = 200;
constexpr int kPixels = 200;
const QColor kRed = QColor::fromRgbF(1, 59 / 255.0F, 48 / 255.0F);
const QColor kAccent(0x33, 0x99, 0xff);

ScreenshotAnnotation annotation(ScreenshotAnnotationKind kind, QPointF start, QPointF end, double width) {
    ScreenshotAnnotation result;
    result.id = Uuid::fromString("00000000-0000-4000-8000-000000000001").value();
    result.kind = kind;
    result.startX = start.x() / kSide;
    result.startY = start.y() / kSide;
    result.endX = end.x() / kSide;
    result.endY = end.y() / kSide;
    result.lineWidthNormalized = width / kSide;
    result.color = ScreenshotAnnotationColor::red();
    return result;
}

QImage draw(const ScreenshotAnnotation& drawn, bool highlighted = false, QColor background = Qt::white) {
    QImage image(kPixels, kPixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    OverlayAnnotationDrawing::draw(painter, drawn, QSizeF(kSide, kSide), highlighted, kAccent);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

bool isBlank(const QImage& image, QColor background = Qt::white) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) != background) {
                return false;
            }
        }
    }
    return true;
}

TEST(OverlayAnnotationDrawing, ADashedRectangleIsDrawnSolid) {
    ScreenshotAnnotation rectangle = annotation(ScreenshotAnnotationKind::rectangle, {20, 20}, {180, 180}, 4);
    rectangle.lineStyle = ScreenshotLineStyle::dashed;
    const QImage image = draw(rectangle);
    for (int x = 30; x < 170; ++x) {
        ASSERT_TRUE(near(image.pixelColor(x, 20), kRed, 2)) << x;
    }
}

TEST(OverlayAnnotationDrawing, AnArrowTooShortToPointDrawsNothingAtAll) {
    const ScreenshotAnnotation arrow = annotation(ScreenshotAnnotationKind::arrow, {100, 100}, {100.0001, 100}, 6);
    EXPECT_TRUE(isBlank(draw(arrow)));
}

TEST(OverlayAnnotationDrawing, ACurvedArrowHasRoundCapsAndAStraightOneButtCaps) {
    ScreenshotAnnotation arrow = annotation(ScreenshotAnnotationKind::arrow, {40, 100}, {160, 100}, 8);
    EXPECT_EQ(draw(arrow).pixelColor(37, 100), QColor(Qt::white)) << "a butt cap ends at the start";
    arrow.curvature = 0.28;
    // The curve leaves the start towards its control point; the cap reaches behind it.
    const QPointF control(100, 100 - 0.28 * 120);
    const QPointF towards = control - QPointF(40, 100);
    const QPointF behind = QPointF(40, 100) - towards / std::hypot(towards.x(), towards.y()) * 3;
    EXPECT_TRUE(near(draw(arrow).pixelColor(behind.toPoint()), kRed, 60));
}

TEST(OverlayAnnotationDrawing, AHighlightedStrokeIsAPointWiderAtNinetyTwoPercent) {
    const ScreenshotAnnotation line = annotation(ScreenshotAnnotationKind::line, {20, 100}, {180, 100}, 4);
    const QImage plain = draw(line);
    EXPECT_TRUE(near(plain.pixelColor(100, 99), kRed, 2));
    EXPECT_EQ(plain.pixelColor(100, 97), QColor(Qt::white));
    const QImage highlighted = draw(line, true);
    EXPECT_TRUE(near(highlighted.pixelColor(100, 99),
                     test::over(QColor::fromRgbF(1, 59 / 255.0F, 48 / 255.0F, 0.92F), Qt::white), 2));
    EXPECT_NE(highlighted.pixelColor(100, 97), QColor(Qt::white));
}

TEST(OverlayAnnotationDrawing, AOnePointPenStrokeIsARoundDot) {
    ScreenshotAnnotation pen = annotation(ScreenshotAnnotationKind::pen, {100, 100}, {100, 100}, 10);
    pen.points = {{0.5, 0.5}};
    const QImage image = draw(pen);
    EXPECT_TRUE(near(image.pixelColor(103, 100), kRed, 2));
    EXPECT_TRUE(near(image.pixelColor(100, 103), kRed, 2));
    EXPECT_EQ(image.pixelColor(106, 100), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(104, 104), QColor(Qt::white)) << "round, not square";
}

TEST(OverlayAnnotationDrawing, ABadgeNearTheTopSitsBelowItsStartAndALightOneGetsADarkLabel) {
    const QColor grey(128, 128, 128);
    ScreenshotAnnotation arrow = annotation(ScreenshotAnnotationKind::arrow, {60, 5}, {160, 100}, 2.4);
    arrow.sequenceNumber = 1;
    // Font 10, radius 7.8, offset 7.8 + 1.2 + 3: the centre 12 points below the start.
    QImage image = draw(arrow, false, grey);
    EXPECT_TRUE(near(image.pixelColor(54, 17), kRed, 2));
    bool whiteLabel = false;
    for (int y = 12; y < 23; ++y) {
        for (int x = 56; x < 65; ++x) {
            whiteLabel = whiteLabel || near(image.pixelColor(x, y), Qt::white, 30);
        }
    }
    EXPECT_TRUE(whiteLabel);

    arrow.color = ScreenshotAnnotationColor::white();
    image = draw(arrow, false, grey);
    bool blackLabel = false;
    for (int y = 12; y < 23; ++y) {
        for (int x = 56; x < 65; ++x) {
            blackLabel = blackLabel || near(image.pixelColor(x, y), Qt::black, 60);
        }
    }
    EXPECT_TRUE(blackLabel);
}

TEST(OverlayAnnotationDrawing, AWidthOfZeroStillDrawsOnePoint) {
    const ScreenshotAnnotation line = annotation(ScreenshotAnnotationKind::line, {20, 100.5}, {180, 100.5}, 0);
    const QImage image = draw(line);
    EXPECT_TRUE(near(image.pixelColor(100, 100), kRed, 2));
    EXPECT_TRUE(near(image.pixelColor(100, 99), Qt::white, 3));
    EXPECT_TRUE(near(image.pixelColor(100, 101), Qt::white, 3));
}

TEST(OverlayAnnotationDrawing, TextWrapsInsideItsStoredBoxAsTheRendererLaysItOut) {
    const QString text = QStringLiteral("说明文字比框更宽 so it wraps onto more lines than fit");
    ScreenshotAnnotation note = annotation(ScreenshotAnnotationKind::text, {30, 40}, {110, 70}, 12);
    note.text = text.toStdString();
    note.sequenceNumber = 2;
    const QImage image = draw(note);

    QImage expected(kPixels, kPixels, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::white);
    {
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipRect(QRectF(30, 40, 80, 30));
        painter.setPen(kRed);
        ScreenshotTextLayout::layOut(text, 2, 12, 80)->draw(&painter, QPointF(30, 40));
    }
    EXPECT_EQ(image, expected.convertToFormat(QImage::Format_ARGB32));
    EXPECT_FALSE(isBlank(image.copy(30, 40, 80, 30)));
    EXPECT_TRUE(isBlank(image.copy(30, 70, 170, 130))) << "the lines that do not fit are cut";
}

TEST(OverlayAnnotationDrawing, OnlyAHoveredMosaicIsOutlinedInTheAccent) {
    const ScreenshotAnnotation mosaic = annotation(ScreenshotAnnotationKind::mosaic, {40, 40}, {120, 100}, 2);
    EXPECT_TRUE(isBlank(draw(mosaic)));
    const QImage image = draw(mosaic, true);
    EXPECT_TRUE(near(image.pixelColor(80, 40), kAccent, 2));
    EXPECT_TRUE(near(image.pixelColor(80, 39), kAccent, 2)) << "2 points, centred on the edge";
    EXPECT_EQ(image.pixelColor(80, 60), QColor(Qt::white));
}

} // namespace
} // namespace tavrilune
