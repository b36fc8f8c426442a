#include "app/capture/render/ScreenshotTextLayout.h"

#include <cmath>

#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "app/capture/render/ScreenshotRenderer.h"

namespace tavrilune {
namespace {

const QString kLongText =
    QStringLiteral("在截图上写一段较长的说明文字 with a few English words that has to wrap onto more lines");

// The smallest rectangle holding every pixel that is not white.
QRect inkBounds(const QImage& image) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (test::isInk(image, x, y)) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

// Where text after `label` starts on an unwrapped line.
double labelAdvance(const QString& label, double fontSize) {
    const auto line =
        ScreenshotTextLayout::layOutLine(label + QStringLiteral("字"), ScreenshotTextLayout::font(fontSize));
    return line->lineAt(0).cursorToX(static_cast<int>(label.size()));
}

// A text annotation in the box `frame` (points) of a 300 × 200 point selection, drawn
// at `scale` pixels a point.
QImage renderText(const QString& text, std::optional<std::int64_t> number, double fontSize, const QRectF& frame,
                  int scale) {
    auto note = test::annotation(ScreenshotAnnotationKind::text, frame.left() / 300, frame.top() / 200,
                                 frame.right() / 300, frame.bottom() / 200, fontSize / 200);
    note.text = text.toStdString();
    note.sequenceNumber = number;
    note.color = ScreenshotAnnotationColor::black();
    const QImage capture = test::filled(300 * scale, 200 * scale, Qt::white);
    ScreenshotStyle style;
    style.contentPadding = 0;
    return test::decodePNG(ScreenshotRenderer::compose(capture, 300, {note}, style, std::nullopt));
}

TEST(ScreenshotTextLayout, ContinuedLinesStartUnderTheTextNotTheLabel) {
    const auto layout = ScreenshotTextLayout::layOut(kLongText, 3, 14, 180);
    ASSERT_GE(layout->lineCount(), 2);
    const double indent = labelAdvance(QStringLiteral("③ "), 14);
    EXPECT_EQ(layout->lineAt(0).x(), 0);
    EXPECT_NEAR(layout->lineAt(1).x(), indent, 0.5);
    EXPECT_GT(layout->lineAt(1).x(), 10);
    EXPECT_LE(layout->lineAt(1).x() + layout->lineAt(1).naturalTextWidth(), 180.5);

    // Without a number every line starts at the left; a new paragraph starts there too.
    const auto plain = ScreenshotTextLayout::layOut(kLongText, std::nullopt, 14, 180);
    EXPECT_EQ(plain->lineAt(1).x(), 0);
    const auto paragraphs = ScreenshotTextLayout::layOut(QStringLiteral("第一行\n第二行"), 1, 14, 180);
    ASSERT_EQ(paragraphs->lineCount(), 2);
    EXPECT_EQ(paragraphs->lineAt(1).x(), 0);

    // The drawn export agrees: the second line's ink starts right of the label's.
    const QRectF frame = ScreenshotTextLayout::frame(kLongText, 3, 14, QPointF(20, 20), QSizeF(300, 200), false);
    const QImage image = renderText(kLongText, 3, 14, QRectF(frame.topLeft(), QSizeF(180, frame.height())), 1);
    test::keepRender(image, QStringLiteral("screenshot-text-numbered"));
    const double lineHeight = layout->lineAt(0).height();
    const QImage secondLine = image.copy(0, qCeil(20 + lineHeight + 2), 300, qFloor(lineHeight - 4));
    EXPECT_GE(inkBounds(secondLine).left(), 20 + indent - 1);
    const QImage firstLine = image.copy(0, 22, 300, qFloor(lineHeight - 4));
    EXPECT_LT(inkBounds(firstLine).left(), 20 + 3);
}

TEST(ScreenshotTextLayout, MeasuredBoxHoldsTheDrawnTextAtEveryScale) {
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        const QRectF frame = ScreenshotTextLayout::frame(kLongText, 12, 15, QPointF(30, 40), QSizeF(300, 200), false);
        ASSERT_GT(frame.height(), 30); // wrapped
        const QImage image = renderText(kLongText, 12, 15, frame, scale);
        test::keepRender(image, QStringLiteral("screenshot-text-box-x%1").arg(scale));
        const QRect ink = inkBounds(image);
        ASSERT_FALSE(ink.isEmpty());
        const QRectF box(frame.left() * scale, frame.top() * scale, frame.width() * scale, frame.height() * scale);
        EXPECT_TRUE(box.adjusted(-1, -1, 1, 1).contains(QRectF(ink)))
            << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
    }
}

TEST(ScreenshotTextLayout, FrameKeepsItsMinimumsAndMargins) {
    using ScreenshotTextLayout::frame;
    const QSizeF selection(300, 200);
    const QRectF placeholder = frame(QStringLiteral("说明"), std::nullopt, 14, QPointF(20, 20), selection, false);
    EXPECT_EQ(frame(QString(), std::nullopt, 14, QPointF(20, 20), selection, false), placeholder);

    const double height = placeholder.height();
    const double labelWidth = labelAdvance(QStringLiteral("① "), 90);
    const struct {
        const char* name;
        QString text;
        std::optional<std::int64_t> number;
        double fontSize;
        QPointF anchor;
        QSizeF selection;
        bool editing;
        std::optional<double> x;
        std::optional<double> y;
        std::optional<double> width;
    } cases[] = {
        {"short text is 28 wide", QStringLiteral("a"), std::nullopt, 10, {20, 20}, selection, false, 20, 20, 28},
        {"editing is 160 wide", QStringLiteral("a"), std::nullopt, 10, {20, 20}, selection, true, 20, 20, 160},
        {"editing a large numbered font",
         QStringLiteral("a"),
         1,
         90,
         {8, 20},
         QSizeF(800, 600),
         true,
         8,
         20,
         std::ceil(180 + labelWidth)},
        {"near the right edge",
         QStringLiteral("a"),
         std::nullopt,
         14,
         {280, 20},
         selection,
         false,
         300 - 8 - 160,
         20,
         28},
        {"never left of 8", QStringLiteral("a"), std::nullopt, 14, {50, 20}, QSizeF(100, 200), false, 8, 20, 28},
        {"no wider than the selection", kLongText, std::nullopt, 14, {20, 20}, QSizeF(100, 200), false, 8, 20, 84},
        {"near the bottom",
         QStringLiteral("说明"),
         std::nullopt,
         14,
         {20, 195},
         selection,
         false,
         20,
         200 - 5 - height,
         std::nullopt},
        {"never above 5",
         QStringLiteral("说明"),
         std::nullopt,
         14,
         {20, 2},
         QSizeF(300, 10),
         false,
         20,
         5,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QRectF box = frame(c.text, c.number, c.fontSize, c.anchor, c.selection, c.editing);
        if (c.x) {
            EXPECT_DOUBLE_EQ(box.x(), *c.x);
        }
        if (c.y) {
            EXPECT_DOUBLE_EQ(box.y(), *c.y);
        }
        if (c.width) {
            EXPECT_DOUBLE_EQ(box.width(), *c.width);
        }
        EXPECT_EQ(box.height(), std::ceil(box.height()));
    }
}

} // namespace
} // namespace tavrilune
