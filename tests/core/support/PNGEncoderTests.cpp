#include "core/support/PNGEncoder.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include <gtest/gtest.h>
#include <png.h>

namespace tavrilune {
namespace {

// The pixels of a PNG read back in the given format.
std::vector<std::uint8_t> decoded(const std::vector<std::uint8_t>& png, png_uint_32 format)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
        ADD_FAILURE() << image.message;
        return {};
    }
    image.format = format;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
    return pixels;
}

bool hasChunk(const std::vector<std::uint8_t>& png, std::string_view name)
{
    return std::search(png.begin(), png.end(), name.begin(), name.end()) != png.end();
}

TEST(PNGEncoder, RoundTripsPixelsUntagged)
{
    std::vector<std::uint8_t> rgba;
    for (int i = 0; i < 3 * 2; ++i) {
        rgba.insert(rgba.end(), {static_cast<std::uint8_t>(i * 40), 7, 200, static_cast<std::uint8_t>(i * 50)});
    }
    const auto png = PNGEncoder::encodeRGBA(rgba, 3, 2);
    ASSERT_TRUE(png);
    EXPECT_EQ(decoded(*png, PNG_FORMAT_RGBA), rgba);
    EXPECT_FALSE(hasChunk(*png, "sRGB"));
    EXPECT_FALSE(hasChunk(*png, "iCCP"));

    const std::vector<std::uint8_t> gray{0, 128, 255, 9};
    const auto grayPNG = PNGEncoder::encodeGray(gray, 2, 2);
    ASSERT_TRUE(grayPNG);
    EXPECT_EQ(decoded(*grayPNG, PNG_FORMAT_GRAY), gray);
}

TEST(PNGEncoder, RefusesSizesThatDisagreeWithThePixels)
{
    const std::vector<std::uint8_t> rgba(4 * 6);
    EXPECT_FALSE(PNGEncoder::encodeRGBA(rgba, 3, 3));
    EXPECT_FALSE(PNGEncoder::encodeRGBA(rgba, 0, 6));
    EXPECT_FALSE(PNGEncoder::encodeGray({}, 0, 0));
}

} // namespace
} // namespace tavrilune
