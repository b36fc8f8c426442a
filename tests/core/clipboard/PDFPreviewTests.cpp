#include <cstring>
#include <optional>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>

#include "core/clipboard/ClipboardPasteboardSnapshot.h"
#include "tests/core/clipboard/PDFFixture.h"

namespace tavrilune {
namespace {

using testing::onePagePDF;

struct DecodedPNG {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;

    const std::uint8_t* pixel(std::uint32_t x, std::uint32_t y) const { return &rgba[(y * width + x) * 4]; }
};

DecodedPNG decode(const std::vector<std::uint8_t>& bytes) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
    image.format = PNG_FORMAT_RGBA;
    DecodedPNG decoded{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, decoded.rgba.data(), 0, nullptr));
    return decoded;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> previewSize(const std::vector<std::uint8_t>& pdf, int edge) {
    const auto png = ClipboardPasteboardSnapshot::renderPDFPreview(pdf, edge);
    if (!png) {
        return std::nullopt;
    }
    const DecodedPNG decoded = decode(*png);
    return std::pair{decoded.width, decoded.height};
}

TEST(PDFPreview, ScalesTheTurnedCropBoxToTheEdgeAndEnlargesAtMostTwice) {
    struct Case {
        double width, height;
        int rotate, edge;
        std::uint32_t expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {100, 50, 0, 1600, 200, 100},
        {100, 50, 90, 1600, 100, 200},
        {100, 50, 180, 1600, 200, 100},
        {100, 50, -90, 1600, 100, 200},
        {2000, 1000, 0, 1600, 1600, 800},
        {2000, 1000, 270, 1600, 800, 1600},
        // Halves round away from zero; no side is less than a pixel.
        {2, 1, 0, 3, 3, 2},
        {1000, 1, 0, 10, 10, 1},
    };
    for (const Case& c : cases) {
        const auto size = previewSize(onePagePDF(c.width, c.height, c.rotate), c.edge);
        ASSERT_TRUE(size) << c.width << "x" << c.height << " rotated " << c.rotate;
        EXPECT_EQ(*size, (std::pair{c.expectedWidth, c.expectedHeight}))
            << c.width << "x" << c.height << " rotated " << c.rotate << " edge " << c.edge;
    }

    // The crop box, not the media box, is the page.
    const auto cropped = onePagePDF(400, 400, 0, "", "/CropBox [0 0 100 50]");
    EXPECT_EQ(previewSize(cropped, 1600), (std::pair{200u, 100u}));
}

TEST(PDFPreview, DrawsOnATransparentBackground) {
    // An opaque red square at the bottom left, a half-transparent blue one beside it.
    const auto pdf = onePagePDF(100, 50, 0, "1 0 0 rg 0 0 10 10 re f /Half gs 0 0 1 rg 20 0 10 10 re f");
    const auto png = ClipboardPasteboardSnapshot::renderPDFPreview(pdf, 1600);
    ASSERT_TRUE(png);
    const DecodedPNG image = decode(*png);
    ASSERT_EQ(image.width, 200u);

    const std::uint8_t* empty = image.pixel(100, 10);
    EXPECT_EQ(empty[3], 0);
    const std::uint8_t* red = image.pixel(10, 90);
    EXPECT_EQ(std::vector<int>(red, red + 4), (std::vector<int>{255, 0, 0, 255}));
    const std::uint8_t* blue = image.pixel(50, 90);
    EXPECT_NEAR(blue[3], 128, 2);
    EXPECT_LE(blue[0], 2);
    EXPECT_LE(blue[1], 2);
    EXPECT_GE(blue[2], 252);
}

TEST(PDFPreview, AnyFailureGivesNoPreview) {
    const auto pdf = onePagePDF(100, 50);
    EXPECT_FALSE(ClipboardPasteboardSnapshot::renderPDFPreview(pdf, 0));
    EXPECT_FALSE(ClipboardPasteboardSnapshot::renderPDFPreview(pdf, -1));
    EXPECT_FALSE(ClipboardPasteboardSnapshot::renderPDFPreview({}, 1600));
    const std::string notPDF = "this is not a PDF document";
    EXPECT_FALSE(
        ClipboardPasteboardSnapshot::renderPDFPreview(std::vector<std::uint8_t>(notPDF.begin(), notPDF.end()), 1600));
}

} // namespace
} // namespace tavrilune
