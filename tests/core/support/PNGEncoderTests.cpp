#include "core/support/PNGEncoder.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>

#include "core/support/ParallelPieces.h"

namespace tavrilune {
namespace {

// The pixels of a PNG read back in the given format.
std::vector<std::uint8_t> decoded(const std::vector<std::uint8_t>& png, png_uint_32 format) {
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

bool hasChunk(const std::vector<std::uint8_t>& png, std::string_view name) {
    return std::search(png.begin(), png.end(), name.begin(), name.end()) != png.end();
}

TEST(PNGEncoder, RoundTripsPixelsUntagged) {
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

TEST(PNGEncoder, RefusesSizesThatDisagreeWithThePixels) {
    const std::vector<std::uint8_t> rgba(4 * 6);
    EXPECT_FALSE(PNGEncoder::encodeRGBA(rgba, 3, 3));
    EXPECT_FALSE(PNGEncoder::encodeRGBA(rgba, 0, 6));
    EXPECT_FALSE(PNGEncoder::encodeGray({}, 0, 0));
}

// Gradients under noise, with every kind of alpha: enough for each filter to win somewhere.
std::vector<std::uint8_t> photoLike(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> rgba;
    std::uint32_t noise = 12345;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            noise = noise * 1103515245 + 12345;
            const auto jitter = static_cast<std::uint8_t>((noise >> 16) % 9);
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(x * 7 + jitter), static_cast<std::uint8_t>(y * 5),
                                     static_cast<std::uint8_t>((x ^ y) + jitter),
                                     static_cast<std::uint8_t>(x < width / 3       ? 255
                                                               : x < 2 * width / 3 ? 0
                                                                                   : x * 3)});
        }
    }
    return rgba;
}

// Helpers on threads of their own, joined when it goes.
class Threads {
public:
    ~Threads() {
        for (auto& thread : threads_) {
            thread.join();
        }
    }
    ParallelPieces::Submit submit() {
        return [this](std::function<void()> job) { threads_.emplace_back(std::move(job)); };
    }

private:
    std::vector<std::thread> threads_;
};

TEST(PNGEncoder, BandsJoinIntoOneStreamThatDecodesToThePixels) {
    const std::uint32_t width = 37;
    const std::uint32_t height = 23;
    const auto rgba = photoLike(width, height);
    const auto whole = PNGEncoder::encodeRGBAInBands(rgba, width, height, {});
    ASSERT_TRUE(whole);
    EXPECT_EQ(decoded(*whole, PNG_FORMAT_RGBA), rgba);

    for (const std::size_t bandBytes : {std::size_t{1}, std::size_t{500}, std::size_t{149 * 5}}) {
        SCOPED_TRACE(bandBytes);
        PNGEncoder::BandOptions options;
        options.bandBytes = bandBytes;
        const auto alone = PNGEncoder::encodeRGBAInBands(rgba, width, height, options);
        ASSERT_TRUE(alone);
        EXPECT_EQ(decoded(*alone, PNG_FORMAT_RGBA), rgba);
        EXPECT_NE(*alone, *whole);

        Threads threads;
        const ParallelPieces pieces(threads.submit(), 3);
        options.pieces = &pieces;
        EXPECT_EQ(PNGEncoder::encodeRGBAInBands(rgba, width, height, options), alone)
            << "threads do not change the file";
    }

    const std::vector<std::uint8_t> pixel{10, 20, 30, 40};
    const auto onePixel = PNGEncoder::encodeRGBAInBands(pixel, 1, 1, {});
    ASSERT_TRUE(onePixel);
    EXPECT_EQ(decoded(*onePixel, PNG_FORMAT_RGBA), pixel);
    EXPECT_FALSE(PNGEncoder::encodeRGBAInBands(pixel, 1, 2, {}));
    EXPECT_FALSE(PNGEncoder::encodeRGBAInBands({}, 0, 0, {}));
}

TEST(ParallelPieces, RunsEveryPieceOnceWhateverRunsTheHelpers) {
    std::vector<std::function<void()>> neverRun;
    Threads threads;
    const std::vector<std::pair<const char*, ParallelPieces>> runners = {
        {"calling thread only", ParallelPieces()},
        {"helpers on threads", ParallelPieces(threads.submit(), 4)},
        // A pool of one thread that the caller occupies: its helpers start only later.
        {"helpers queued behind the caller",
         ParallelPieces([&](std::function<void()> job) { neverRun.push_back(std::move(job)); }, 4)},
    };
    for (const auto& [name, runner] : runners) {
        SCOPED_TRACE(name);
        std::vector<std::atomic<int>> runs(50);
        runner.run(runs.size(), [&](std::size_t index) { ++runs[index]; });
        EXPECT_TRUE(std::all_of(runs.begin(), runs.end(), [](const auto& count) { return count == 1; }));
    }
    ASSERT_EQ(neverRun.size(), 4u);
    for (auto& late : neverRun) {
        late(); // finds every piece taken and touches nothing
    }
}

TEST(ParallelPieces, FirstFailureSkipsThePiecesNotBegunAndIsRethrown) {
    std::vector<std::size_t> ran;
    const auto failAtThree = [&](std::size_t index) {
        ran.push_back(index);
        if (index == 3) {
            throw std::runtime_error("piece 3");
        }
    };
    EXPECT_THROW(ParallelPieces().run(10, failAtThree), std::runtime_error);
    EXPECT_EQ(ran, (std::vector<std::size_t>{0, 1, 2, 3}));
}

} // namespace
} // namespace tavrilune
