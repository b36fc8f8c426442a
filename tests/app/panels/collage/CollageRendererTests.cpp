#include "app/panels/collage/CollageRenderer.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "tests/app/panels/collage/CollageTestSupport.h"

namespace tavrilune {
namespace {

using testing::readAndKeep;
using testing::solid;

CollageTemplate templateNamed(const std::string& id) { return CollageTemplateCatalog::templateWithID(id).value(); }

CollageStyle preset(const std::string& id) {
    for (const CollageStylePreset& preset : CollageStylePreset::all()) {
        if (preset.id == id) {
            return preset.style;
        }
    }
    throw std::invalid_argument(id);
}

QImage render(const std::string& templateID, const std::map<int, QImage>& images,
              const std::map<int, CollageImagePlacement>& placements, const CollageStyle& style,
              CollageExportScale scale, const QString& name, const std::optional<QImage>& background = std::nullopt) {
    return readAndKeep(
        CollageRenderer::renderPNG(templateNamed(templateID), images, placements, style, background, scale), name);
}

// Channels within one step of rounding.
::testing::AssertionResult hasColor(const QImage& image, int x, int y, QColor expected) {
    const QColor actual = image.pixelColor(x, y);
    const bool close =
        std::abs(actual.red() - expected.red()) <= 1 && std::abs(actual.green() - expected.green()) <= 1 &&
        std::abs(actual.blue() - expected.blue()) <= 1 && std::abs(actual.alpha() - expected.alpha()) <= 1;
    if (close) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is "
                                         << actual.name(QColor::HexArgb).toStdString() << ", expected "
                                         << expected.name(QColor::HexArgb).toStdString();
}

int alphaAt(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); }

TEST(CollageRendererTest, DefaultStyleWithoutImagesIsTransparentAtTheExportSize) {
    const auto png = CollageRenderer::renderPNG(CollageTemplateCatalog::defaultTemplate(), {}, {}, CollageStyle(),
                                                std::nullopt, CollageExportScale::x2);
    const QImage image = readAndKeep(png, QStringLiteral("empty-default"));
    EXPECT_EQ(image.size(), QSize(2160, 2160));
    EXPECT_TRUE(testing::isTransparent(image));

    // Other readers take the same file.
    QByteArray bytes(reinterpret_cast<const char*>(png->data()), static_cast<qsizetype>(png->size()));
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "png");
    const QImage viaQt = reader.read();
    EXPECT_EQ(viaQt.size(), QSize(2160, 2160)) << reader.errorString().toStdString();
    EXPECT_TRUE(viaQt.hasAlphaChannel());
}

TEST(CollageRendererTest, CardsFillEachSlotAndLeaveGapsAndCornersToTheStyle) {
    const QColor colors[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    std::map<int, QImage> images;
    for (int slot = 0; slot < 4; ++slot) {
        images.emplace(slot, solid(300, 200, colors[slot]));
    }
    const QImage image =
        render("1x1-4", images, {}, preset("cards"), CollageExportScale::x2, QStringLiteral("cards-x2"));
    ASSERT_EQ(image.size(), QSize(2160, 2160));

    // Slots at x2: (88, 88), (1104, 88), (88, 1104), (1104, 1104), 968 on a side.
    const int origins[][2] = {{88, 88}, {1104, 88}, {88, 1104}, {1104, 1104}};
    for (int slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(slot);
        const int left = origins[slot][0];
        const int top = origins[slot][1];
        const int middle = 484;
        EXPECT_TRUE(hasColor(image, left, top + middle, colors[slot]));
        EXPECT_TRUE(hasColor(image, left + 967, top + middle, colors[slot]));
        EXPECT_TRUE(hasColor(image, left + middle, top, colors[slot]));
        EXPECT_TRUE(hasColor(image, left + middle, top + 967, colors[slot]));
        EXPECT_FALSE(hasColor(image, left, top, colors[slot])) << "the slot's corner is rounded off";
    }
    const QColor lightGray = CollageRenderer::color(CollageColorRGBA::lightGray());
    EXPECT_TRUE(hasColor(image, 1080, 572, lightGray)) << "the gap between slots";
    EXPECT_TRUE(hasColor(image, 40, 572, lightGray)) << "the outer margin";
    EXPECT_EQ(alphaAt(image, 0, 0), 0) << "the canvas corner";
    EXPECT_EQ(alphaAt(image, 2159, 2159), 0);
}

TEST(CollageRendererTest, SmallLengthsCountOnlyOnceTheScaleMakesThemVisible) {
    CollageStyle rounded;
    rounded.backgroundColor = CollageColorRGBA(0.2, 0.4, 0.6, 1);
    rounded.canvasCornerRadius = 0.4;
    CollageStyle bordered;
    bordered.borderWidth = 0.2;

    const QImage roundedX1 = render("1x1-1", {}, {}, rounded, CollageExportScale::x1, QStringLiteral("corner-x1"));
    const QImage roundedX2 = render("1x1-1", {}, {}, rounded, CollageExportScale::x2, QStringLiteral("corner-x2"));
    EXPECT_EQ(alphaAt(roundedX1, 0, 0), 255) << "0.4 is no radius";
    EXPECT_GT(alphaAt(roundedX2, 0, 0), 0) << "0.8 rounds the corner a little";
    EXPECT_LT(alphaAt(roundedX2, 0, 0), 255);
    EXPECT_EQ(alphaAt(roundedX2, 1, 1), 255);

    const QImage borderX1 = render("1x1-4", {}, {}, bordered, CollageExportScale::x1, QStringLiteral("border-x1"));
    const QImage borderX2 = render("1x1-4", {}, {}, bordered, CollageExportScale::x2, QStringLiteral("border-x2"));
    EXPECT_TRUE(testing::isTransparent(borderX1)) << "0.2 is no border";
    for (const auto& [x, y] : {std::pair{0, 500}, std::pair{1079, 500}, std::pair{500, 1080}}) {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        EXPECT_GT(alphaAt(borderX2, x, y), 0) << "0.4 pixels of border along an empty slot's edge";
        EXPECT_LT(alphaAt(borderX2, x, y), 255);
        EXPECT_EQ(qRed(borderX2.pixel(x, y)), 255) << "white";
    }
    EXPECT_EQ(alphaAt(borderX2, 500, 500), 0);
}

// At the widest spacing a narrow canvas leaves slots thinner than the widest border.
TEST(CollageRendererTest, BorderWiderThanItsSlotStaysInsideIt) {
    const CollageStyle style(120, 0, 0, 120, 40, CollageColorRGBA::white(), CollageColorRGBA::clear());
    const QImage image = render("9x16-3h", {}, {}, style, CollageExportScale::x1, QStringLiteral("border-wide"));
    ASSERT_EQ(image.size(), QSize(608, 1080));
    // The first slot spans x 180 to 182.67: a stroke of its inset outline would reach 142.67 to 222.67.
    EXPECT_TRUE(hasColor(image, 181, 500, Qt::white));
    EXPECT_EQ(alphaAt(image, 176, 500), 0);
    EXPECT_EQ(alphaAt(image, 186, 500), 0);
    EXPECT_EQ(alphaAt(image, 240, 500), 0) << "the gap between slots";
}

// A colour as the stored form may hold it, components unclamped.
CollageColorRGBA stored(double r, double g, double b, double a) {
    CollageColorRGBA color;
    color.r = r;
    color.g = g;
    color.b = b;
    color.a = a;
    return color;
}

TEST(CollageRendererTest, BackgroundColourIsPaintedFromItsThresholdAndClamped) {
    struct Case {
        const char* name;
        CollageColorRGBA color;
        bool painted;
        std::optional<QColor> expected;
    };
    const Case cases[] = {
        {"alpha 0.001 is not painted", stored(0, 0, 1, 0.001), false, std::nullopt},
        {"alpha 0.002 is", stored(0, 0, 1, 0.002), true, std::nullopt},
        {"components outside 0...1 are clamped", stored(1.5, -0.25, 0.5, 7), true, QColor(255, 0, 128, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollageStyle style;
        style.backgroundColor = c.color;
        const QImage image = render("1x1-1", {}, {}, style, CollageExportScale::x1, QStringLiteral("background"));
        EXPECT_EQ(alphaAt(image, 540, 540) > 0, c.painted);
        if (c.expected) {
            EXPECT_TRUE(hasColor(image, 540, 540, *c.expected));
        }
    }
}

TEST(CollageRendererTest, VerticalOffsetMovesTheImageAsThePreviewDoes) {
    // Red above blue, four times as tall as wide: it overflows a square slot downwards.
    QImage tall = solid(100, 400, Qt::blue);
    QPainter(&tall).fillRect(0, 0, 100, 200, Qt::red);
    const QImage down = render("1x1-1", {{0, tall}}, {{0, CollageImagePlacement(1, 0, 1)}}, CollageStyle(),
                               CollageExportScale::x1, QStringLiteral("offset-down"));
    const QImage up = render("1x1-1", {{0, tall}}, {{0, CollageImagePlacement(1, 0, -1)}}, CollageStyle(),
                             CollageExportScale::x1, QStringLiteral("offset-up"));
    EXPECT_TRUE(hasColor(down, 540, 0, Qt::red)) << "+1: the image's top edge at the slot's top";
    EXPECT_TRUE(hasColor(down, 540, 1079, Qt::red)) << "centred, the blue half would show there";
    EXPECT_TRUE(hasColor(up, 540, 1079, Qt::blue)) << "-1: its bottom edge at the slot's bottom";
    EXPECT_TRUE(hasColor(up, 540, 0, Qt::blue));
}

TEST(CollageRendererTest, ZoomedOutImageShowsTheBackgroundAndUnknownSlotsAreIgnored) {
    CollageStyle style;
    style.backgroundColor = CollageColorRGBA(0, 1, 0, 1);
    const std::map<int, QImage> one{{0, solid(100, 100, Qt::red)}};
    const auto zoomedOut =
        CollageRenderer::renderPNG(templateNamed("1x1-1"), one, {{0, CollageImagePlacement(0.5, 0, 0)}}, style,
                                   std::nullopt, CollageExportScale::x1);
    const QImage image = readAndKeep(zoomedOut, QStringLiteral("zoom-half"));
    EXPECT_TRUE(hasColor(image, 540, 540, Qt::red));
    EXPECT_TRUE(hasColor(image, 271, 540, Qt::red));
    EXPECT_TRUE(hasColor(image, 268, 540, Qt::green)) << "the image is 540 wide, centred";
    EXPECT_TRUE(hasColor(image, 100, 100, Qt::green));

    std::map<int, QImage> extra = one;
    extra.emplace(1, solid(100, 100, Qt::blue));
    extra.emplace(9, solid(100, 100, Qt::blue));
    EXPECT_EQ(CollageRenderer::renderPNG(templateNamed("1x1-1"), extra, {{0, CollageImagePlacement(0.5, 0, 0)}}, style,
                                         std::nullopt, CollageExportScale::x1),
              zoomedOut);
}

TEST(CollageRendererTest, BackgroundImageCoversTheCanvasUnderTheSlots) {
    CollageStyle style = preset("gallery");
    const QImage background = solid(40, 10, Qt::magenta);
    const QImage image = render("16x9-4", {{3, solid(10, 10, Qt::cyan)}}, {}, style, CollageExportScale::x1,
                                QStringLiteral("background-image"), background);
    ASSERT_EQ(image.size(), QSize(1920, 1080));
    EXPECT_TRUE(hasColor(image, 0, 0, Qt::magenta)) << "over the white background colour";
    EXPECT_TRUE(hasColor(image, 1919, 1079, Qt::magenta)) << "the outer margin";
    EXPECT_TRUE(hasColor(image, 1400, 800, Qt::cyan));
    EXPECT_TRUE(hasColor(image, 500, 300, Qt::magenta)) << "an empty slot shows the background";
}

} // namespace
} // namespace tavrilune
