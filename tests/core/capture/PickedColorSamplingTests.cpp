#include "core/capture/PickedColorSampling.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

namespace Sampling = PickedColorSampling;
using Alpha = PixelBufferView::AlphaInfo;
using Order = PixelBufferView::ByteOrder;
using Model = PixelBufferView::ColorModel;
using Space = PixelBufferView::ColorSpace;

// Records what the sampler asks of its two callables.
struct Doubles {
    std::vector<std::vector<double>> conversions;
    std::optional<std::array<double, 3>> converted;
    std::vector<std::pair<std::int64_t, std::int64_t>> drawn;
    std::optional<std::array<double, 4>> drawing{{0.2, 0.4, 0.6, 1.0}};

    Sampling::ColorConversion convert() {
        return [this](std::span<const double> components, Model) {
            conversions.emplace_back(components.begin(), components.end());
            return converted;
        };
    }
    Sampling::DrawingFallback fallback() {
        return [this](std::int64_t x, std::int64_t y) {
            drawn.emplace_back(x, y);
            return drawing;
        };
    }
};

const PickedColor kDrawn{51, 102, 153};

PixelBufferView view(const std::vector<std::uint8_t>& bytes, int bitsPerPixel, Alpha alpha, Order order,
                     std::int64_t width = 1, std::int64_t height = 1) {
    PixelBufferView image;
    image.width = width;
    image.height = height;
    image.bitsPerPixel = bitsPerPixel;
    image.bytesPerRow = static_cast<std::size_t>(width * bitsPerPixel / 8);
    image.alphaInfo = alpha;
    image.byteOrder = order;
    image.bytes = bytes;
    return image;
}

TEST(PickedColorSampling, ReadsEveryStoredLayoutOrLeavesItToTheFallback) {
    const std::optional<PickedColor> fallback = kDrawn;
    const PickedColor plain{10, 20, 30};
    // Premultiplied 64, 32, 16 at alpha 128 is half, a quarter and an eighth.
    const PickedColor halved{128, 64, 32};
    const struct {
        const char* name;
        int bits;
        Alpha alpha;
        Order order;
        std::vector<std::uint8_t> bytes;
        std::optional<PickedColor> expected;
    } cases[] = {
        {"24-bit RGB", 24, Alpha::none, Order::defaultOrder, {10, 20, 30}, plain},
        {"32-bit without alpha", 32, Alpha::none, Order::big32, {10, 20, 30, 40}, fallback},
        {"RGBA premultiplied", 32, Alpha::premultipliedLast, Order::big32, {64, 32, 16, 128}, halved},
        {"RGBA premultiplied, alpha 0",
         32,
         Alpha::premultipliedLast,
         Order::big32,
         {64, 32, 16, 0},
         PickedColor{0, 0, 0}},
        {"RGBA straight", 32, Alpha::last, Order::big32, {10, 20, 30, 128}, plain},
        {"RGBX ignores the fourth byte", 32, Alpha::noneSkipLast, Order::big32, {10, 20, 30, 0}, plain},
        {"ABGR premultiplied", 32, Alpha::premultipliedLast, Order::little32, {128, 16, 32, 64}, halved},
        {"ABGR straight", 32, Alpha::last, Order::little32, {128, 30, 20, 10}, plain},
        {"XBGR", 32, Alpha::noneSkipLast, Order::little32, {0, 30, 20, 10}, plain},
        {"ARGB premultiplied", 32, Alpha::premultipliedFirst, Order::big32, {128, 64, 32, 16}, halved},
        {"ARGB straight", 32, Alpha::first, Order::big32, {128, 10, 20, 30}, plain},
        {"XRGB", 32, Alpha::noneSkipFirst, Order::big32, {0, 10, 20, 30}, plain},
        {"BGRA premultiplied", 32, Alpha::premultipliedFirst, Order::little32, {16, 32, 64, 128}, halved},
        {"BGRA straight", 32, Alpha::first, Order::little32, {30, 20, 10, 128}, plain},
        {"BGRX", 32, Alpha::noneSkipFirst, Order::little32, {30, 20, 10, 0}, plain},
        {"16-bit little reads as big", 32, Alpha::premultipliedFirst, Order::little16, {128, 64, 32, 16}, halved},
        {"default order reads as big", 32, Alpha::first, Order::defaultOrder, {128, 10, 20, 30}, plain},
        {"24-bit with alpha", 24, Alpha::premultipliedLast, Order::big32, {10, 20, 30}, fallback},
        {"24-bit with a skip byte", 24, Alpha::noneSkipFirst, Order::big32, {10, 20, 30}, fallback},
        {"alpha only", 32, Alpha::alphaOnly, Order::big32, {10, 20, 30, 40}, fallback},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Doubles doubles;
        const auto image = view(c.bytes, c.bits, c.alpha, c.order);
        EXPECT_EQ(Sampling::samplePixel(image, 0, 0, std::nullopt, doubles.convert(), doubles.fallback()), c.expected);
        EXPECT_EQ(doubles.drawn.size(), c.expected == fallback ? 1u : 0u);
    }
}

TEST(PickedColorSampling, DepthsDecodesAndShortDataGoToTheFallback) {
    const std::vector<std::uint8_t> bytes{30, 20, 10, 255};
    auto deep = view(bytes, 32, Alpha::first, Order::little32);
    deep.bitsPerComponent = 16;
    auto decoded = view(bytes, 32, Alpha::first, Order::little32);
    decoded.hasDecode = true;
    // Claims two rows but holds one.
    auto truncated = view(bytes, 32, Alpha::first, Order::little32, 1, 2);
    for (const PixelBufferView& image : {deep, decoded, truncated}) {
        Doubles doubles;
        EXPECT_EQ(Sampling::samplePixel(image, 0, 1, std::nullopt, doubles.convert(), doubles.fallback()), kDrawn);
    }

    // A drawn pixel without alpha is black, and one that cannot be drawn is nothing.
    Doubles transparent;
    transparent.drawing = std::array<double, 4>{0.9, 0.9, 0.9, 0};
    EXPECT_EQ(Sampling::samplePixel(deep, 0, 0, std::nullopt, transparent.convert(), transparent.fallback()),
              (PickedColor{0, 0, 0}));
    Doubles failing;
    failing.drawing = std::nullopt;
    EXPECT_EQ(Sampling::samplePixel(deep, 0, 0, std::nullopt, failing.convert(), failing.fallback()), std::nullopt);
}

TEST(PickedColorSampling, ConvertsOnlyColouredPixelsOfAKnownOtherSpace) {
    const std::vector<std::uint8_t> bytes{30, 20, 10, 255, 0, 0, 0, 200};
    auto image = view(bytes, 32, Alpha::premultipliedFirst, Order::little32, 2, 1);
    image.colorSpace = Space{Model::rgb, false};

    Doubles doubles;
    doubles.converted = std::array<double, 3>{1.2, 0.5, -0.1};
    EXPECT_EQ(Sampling::samplePixel(image, 0, 0, std::nullopt, doubles.convert(), doubles.fallback()),
              (PickedColor{255, 128, 0}));
    ASSERT_EQ(doubles.conversions.size(), 1u);
    EXPECT_EQ(doubles.conversions[0], (std::vector<double>{10 / 255.0, 20 / 255.0, 30 / 255.0, 1.0}));

    // Black is black in every space, without asking.
    EXPECT_EQ(Sampling::samplePixel(image, 1, 0, std::nullopt, doubles.convert(), doubles.fallback()),
              (PickedColor{0, 0, 0}));
    EXPECT_EQ(doubles.conversions.size(), 1u);

    // A failed match keeps the stored channels.
    Doubles failing;
    EXPECT_EQ(Sampling::samplePixel(image, 0, 0, std::nullopt, failing.convert(), failing.fallback()),
              (PickedColor{10, 20, 30}));
    EXPECT_EQ(failing.conversions.size(), 1u);

    // Grey spaces get the first channel and alpha; sRGB and other models are not converted.
    const struct {
        std::optional<Space> space;
        std::vector<std::vector<double>> asked;
    } spaces[] = {
        {Space{Model::monochrome, false}, {{10 / 255.0, 1.0}}},
        {Space{Model::rgb, true}, {}},
        {Space{Model::other, false}, {}},
    };
    for (const auto& s : spaces) {
        Doubles given;
        given.converted = std::array<double, 3>{0, 0, 1};
        // The given space wins over the image's own.
        Sampling::samplePixel(image, 0, 0, s.space, given.convert(), given.fallback());
        EXPECT_EQ(given.conversions, s.asked);
    }
}

TEST(PickedColorSampling, CoordinatesClampIntoTheImage) {
    const std::vector<std::uint8_t> bytes{1, 1, 1, 255, 2, 2, 2, 255, 3, 3, 3, 255, 4, 4, 4, 255};
    const auto image = view(bytes, 32, Alpha::noneSkipFirst, Order::little32, 2, 2);
    Doubles doubles;
    EXPECT_EQ(Sampling::samplePixel(image, -5, 9, std::nullopt, doubles.convert(), doubles.fallback()),
              (PickedColor{3, 3, 3}));
    EXPECT_EQ(Sampling::samplePixel(image, std::numeric_limits<std::int64_t>::max(), 0, std::nullopt, doubles.convert(),
                                    doubles.fallback()),
              (PickedColor{2, 2, 2}));
    EXPECT_FALSE(Sampling::samplePixel(view(bytes, 32, Alpha::first, Order::little32, 0, 2), 0, 0, std::nullopt,
                                       doubles.convert(), doubles.fallback()));
}

TEST(PickedColorSampling, ScreenPointsMapToPixelsFromTheTopLeft) {
    // A 50 × 25 point screen at (100, 200) shown by a 100 × 50 pixel image.
    const ScreenshotRect frame{100, 200, 50, 25};
    const auto map = [&](double x, double y) { return Sampling::pixelCoordinate(100, 50, frame, Point{x, y}); };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        Point point;
        std::optional<Sampling::PixelCoordinate> expected;
    } cases[] = {
        {{100, 224.9}, Sampling::PixelCoordinate{0, 0}},
        {{149.9, 200.1}, Sampling::PixelCoordinate{99, 49}},
        {{125.2, 212.4}, Sampling::PixelCoordinate{50, 25}},
        {{-1e300, 1e300}, Sampling::PixelCoordinate{0, 0}},
        {{1e300, -1e300}, Sampling::PixelCoordinate{99, 49}},
        {{nan, 210}, std::nullopt},
        {{120, inf}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        EXPECT_EQ(map(c.point.x, c.point.y), c.expected);
    }
    // A frame dragged the other way is the same frame.
    EXPECT_EQ(Sampling::pixelCoordinate(100, 50, {150, 225, -50, -25}, Point{100, 224.9}),
              (Sampling::PixelCoordinate{0, 0}));
    EXPECT_FALSE(Sampling::pixelCoordinate(100, 50, {0, 0, 0.5, 100}, Point{0, 0}));
    EXPECT_FALSE(Sampling::pixelCoordinate(0, 50, frame, Point{120, 210}));
}

TEST(PickedColorSampling, LoupeRepeatsEdgePixelsAndBlanksFailedCells) {
    // 3 × 3 pixels, each holding its index.
    std::vector<std::uint8_t> bytes;
    for (std::uint8_t i = 0; i < 9; ++i) {
        bytes.insert(bytes.end(), {i, i, i, 255});
    }
    const auto image = view(bytes, 32, Alpha::noneSkipFirst, Order::little32, 3, 3);
    const ScreenshotRect frame{0, 0, 3, 3};
    Doubles doubles;

    // The top-left pixel: screen y grows upwards.
    const auto corner = Sampling::preview(image, frame, Point{0.5, 2.5}, doubles.convert(), doubles.fallback());
    EXPECT_EQ(corner.color, (PickedColor{0, 0, 0}));
    ASSERT_EQ(corner.loupePixels.size(), 81u);
    EXPECT_EQ(corner.loupePixels[0], (PickedColor{0, 0, 0}));
    EXPECT_EQ(corner.loupePixels[40], (PickedColor{0, 0, 0}));
    EXPECT_EQ(corner.loupePixels[41], (PickedColor{1, 1, 1}));
    EXPECT_EQ(corner.loupePixels[40 + 9], (PickedColor{3, 3, 3}));
    EXPECT_EQ(corner.loupePixels[80], (PickedColor{8, 8, 8}));

    const auto centre = Sampling::preview(image, frame, Point{1.5, 1.5}, doubles.convert(), doubles.fallback());
    EXPECT_EQ(centre.color, (PickedColor{4, 4, 4}));
    EXPECT_EQ(centre.loupePixels[30], (PickedColor{0, 0, 0}));

    EXPECT_EQ(Sampling::preview(image, {0, 0, 0.5, 3}, Point{0, 0}, doubles.convert(), doubles.fallback()),
              Sampling::Preview{});

    auto unreadable = image;
    unreadable.hasDecode = true;
    Doubles failing;
    failing.drawing = std::nullopt;
    const auto blank = Sampling::preview(unreadable, frame, Point{1.5, 1.5}, failing.convert(), failing.fallback());
    EXPECT_EQ(blank.color, std::nullopt);
    EXPECT_EQ(blank.loupePixels, std::vector<PickedColor>(81, PickedColor{0, 0, 0}));
}

} // namespace
} // namespace tavrilune
