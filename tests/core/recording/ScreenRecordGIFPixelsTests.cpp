#include "core/recording/ScreenRecordGIFPixels.h"

#include <algorithm>
#include <random>
#include <set>
#include <stop_token>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/support/CancellationError.h"
#include "core/support/FileSystem.h"
#include "tests/support/TemporaryFolder.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;
using namespace ScreenRecordGIFPixels;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

struct Color {
    std::uint8_t red, green, blue;
    std::uint32_t count = 1;
};

StablePalette paletteOf(const std::vector<Color>& colors) {
    Histogram histogram;
    for (const Color& color : colors) {
        for (std::uint32_t i = 0; i < color.count; ++i) {
            histogram.add(color.red, color.green, color.blue);
        }
    }
    return medianCut(histogram);
}

std::vector<std::uint8_t> table(const std::vector<Color>& colors) {
    std::vector<std::uint8_t> bytes;
    for (const Color& color : colors) {
        bytes.insert(bytes.end(), {color.red, color.green, color.blue});
    }
    return bytes;
}

// A frame in memory whose pixel (x, y) has the colour `colorAt(x, y)`.
template <typename ColorAt>
Prepared frameOf(int width, int height, ColorAt colorAt) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width * height * 4));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Color color = colorAt(x, y);
            std::uint8_t* pixel = bytes.data() + (y * width + x) * 4;
            pixel[0] = color.red;
            pixel[1] = color.green;
            pixel[2] = color.blue;
        }
    }
    return Prepared::fromBytes(width, height, width * 4, std::move(bytes));
}

TEST(GIFPaletteTest, MedianCutPicksItsBoxAndAxisAsSpecified) {
    const struct {
        const char* name;
        std::vector<Color> colors;
        std::vector<Color> palette;
    } cases[] = {
        {"equal ranges are cut along green", {{0, 10, 0}, {10, 0, 10}}, {{10, 0, 10}, {0, 10, 0}}},
        {"red equal to blue and above green is cut along red", {{10, 0, 0}, {0, 5, 10}}, {{0, 5, 10}, {10, 0, 0}}},
        {"two colours split whatever their counts", {{0, 0, 0, 1000}, {0, 50, 0, 1}}, {{0, 0, 0}, {0, 50, 0}}},
        // The first cut leaves two boxes of equal score; the earlier one is cut first.
        {"equal scores split the earlier box",
         {{0, 0, 0}, {0, 2, 0}, {0, 100, 0}, {0, 102, 0}},
         {{0, 0, 0}, {0, 2, 0}, {0, 100, 0}, {0, 102, 0}}},
        {"one flat colour gives two equal entries", {{90, 60, 30, 7}}, {{90, 60, 30}, {90, 60, 30}}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(paletteOf(testCase.colors).colorTable, table(testCase.palette));
    }
    EXPECT_THROW(medianCut(Histogram{}), PixelError);
}

TEST(GIFPaletteTest, MoreColoursThanEntriesAverageByCountIndependentlyOfInsertionOrder) {
    std::vector<Color> colors;
    std::mt19937 random(3);
    for (int i = 0; i < 3000; ++i) {
        colors.push_back(
            {std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random()), std::uint32_t(1 + random() % 5)});
    }
    const StablePalette first = paletteOf(colors);
    std::shuffle(colors.begin(), colors.end(), random);
    EXPECT_EQ(paletteOf(colors), first);
    EXPECT_EQ(first.colorCount(), 256u);

    // A box's colour is its count-weighted mean, truncated.
    EXPECT_EQ(paletteOf({{0, 0, 0, 3}, {0, 1, 0, 1}, {200, 200, 200}}).colorCount(), 3u);
}

TEST(GIFPaletteTest, FramesSampleDifferentPixelsWithAStepFromTheirPixelBudget) {
    // Two frames count as 2 × 800 × 450 pixels: step 2. Every pixel has its own colour.
    std::vector<Prepared> prepared;
    std::vector<ScreenRecordFrameFile> frames;
    for (int i = 0; i < 2; ++i) {
        prepared.push_back(frameOf(5, 4, [i](int x, int y) {
            return Color{std::uint8_t(i), std::uint8_t(x), std::uint8_t(y)};
        }));
        frames.push_back({"frame", 0, 5, 4, 20, kRGBXBitmapInfo});
    }
    int loaded = 0;
    std::vector<double> progress;
    const Histogram histogram = sampleHistogram(
        frames, [&](const ScreenRecordFrameFile&) { return prepared[static_cast<std::size_t>(loaded++)]; },
        [&](double value) { progress.push_back(value); }, {});
    std::set<std::uint32_t> sampled;
    for (const auto& [key, count] : histogram.counts()) {
        sampled.insert(key);
    }
    // Frame 0: rows 0 and 2 from column y mod 2; frame 1: rows 1 and 3 from (y + 7) mod 2.
    const auto key = [](int frame, int x, int y) { return std::uint32_t(frame << 16 | x << 8 | y); };
    EXPECT_EQ(sampled, (std::set<std::uint32_t>{key(0, 0, 0), key(0, 2, 0), key(0, 4, 0), key(0, 0, 2), key(0, 2, 2),
                                                key(0, 4, 2), key(1, 0, 1), key(1, 2, 1), key(1, 4, 1), key(1, 0, 3),
                                                key(1, 2, 3), key(1, 4, 3)}));
    EXPECT_THAT(progress, ElementsAre(0.1, 0.2));

    loaded = 0;
    EXPECT_THROW(
        sampleHistogram(frames, [](const ScreenRecordFrameFile&) { return std::optional<Prepared>(); }, {}, {}),
        PixelError);
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(sampleHistogram(
                     frames, [&](const ScreenRecordFrameFile&) { return prepared[0]; }, {}, stop.get_token()),
                 CancellationError);
    EXPECT_THROW(makeStablePalette({}, {}, {}, {}), PixelError);
}

TEST(GIFIndexingTest, DitherShiftsEachPixelByItsThresholdBeforeTheLookup) {
    ColorMapper mapper(StablePalette{table({{0, 0, 0}, {3, 3, 3}, {200, 0, 0}})});
    EXPECT_EQ(mapper.nearest(190, 30, 0), 2);
    EXPECT_EQ(mapper.nearest(1, 1, 1), 0) << "the first of equally near colours wins";
    const Prepared black = frameOf(8, 8, [](int, int) { return Color{0, 0, 0}; });
    const std::vector<std::uint8_t> indices = indexedFrame(black, mapper, {});
    ASSERT_EQ(indices.size(), 64u);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Offsets −3 … 0 clamp to black; +1 … +3 are nearer (3, 3, 3) from 2 up.
            const int offset = 7 * kBayer[y][x] / 64 - 3;
            EXPECT_EQ(indices[static_cast<std::size_t>(y * 8 + x)], offset >= 2 ? 1 : 0) << x << "," << y;
        }
    }
    EXPECT_EQ(indices[0], 0) << "t = 0 looks up (0, 0, 0)";
    EXPECT_EQ(kBayer[0][7], 63);
    EXPECT_EQ(indices[7], 1) << "t = 63 looks up (3, 3, 3)";

    ColorMapper flat(StablePalette{table({{90, 60, 30}, {90, 60, 30}})});
    const std::vector<std::uint8_t> flatIndices = indexedFrame(frameOf(9, 9,
                                                                       [](int, int) {
                                                                           return Color{90, 60, 30};
                                                                       }),
                                                               flat, {});
    EXPECT_TRUE(std::all_of(flatIndices.begin(), flatIndices.end(), [](std::uint8_t index) { return index == 0; }));
}

TEST(GIFIndexingTest, RefusesInconsistentFramesAndPalettes) {
    ColorMapper mapper(StablePalette{table({{0, 0, 0}, {255, 255, 255}})});
    Prepared frame = frameOf(4, 4, [](int, int) { return Color{0, 0, 0}; });
    Prepared shortRows = frame;
    shortRows.bytesPerRow = 15;
    Prepared missingRow = frame;
    missingRow.size -= 1;
    for (const Prepared& bad : {shortRows, missingRow}) {
        EXPECT_THROW(indexedFrame(bad, mapper, {}), PixelError);
    }
    ColorMapper onlyOne(StablePalette{table({{0, 0, 0}})});
    EXPECT_THROW(indexedFrame(frame, onlyOne, {}), PixelError);
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(indexedFrame(frame, mapper, stop.get_token()), CancellationError);
}

TEST(GIFFrameFileTest, LoadPreparedMapsRawFilesAndRefusesShortOnes) {
    ::tavrilune::testing::TemporaryFolder folder;
    PosixFileSystem files;
    const fs::path raw = folder.path() / "000000.RAW";
    files.writeAtomically(raw, std::string(3 * 24, 'x'), 0600);
    const std::optional<Prepared> loaded = loadPrepared({raw, 0, 5, 3, 24, 0});
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->bitmapInfo, 5u) << "a record holding 0 reads as layout 5";
    EXPECT_EQ(loaded->size, 72u);
    EXPECT_EQ(loaded->pixelData()[71], 'x');
    EXPECT_EQ(loadPrepared({raw, 0, 5, 3, 24, kRGBXBitmapInfo})->bitmapInfo, kRGBXBitmapInfo);

    EXPECT_FALSE(loadPrepared({raw, 0, 5, 4, 24, 0})) << "fewer rows than the height";
    EXPECT_FALSE(loadPrepared({raw, 0, 7, 3, 24, 0})) << "rows shorter than 4 × width";
    EXPECT_FALSE(loadPrepared({folder.path() / "missing.raw", 0, 5, 3, 24, 0}));

    const fs::path png = folder.path() / "frame.png";
    fs::path decoded;
    const auto decoder = [&](const fs::path& path) {
        decoded = path;
        return std::optional<Prepared>(frameOf(2, 2, [](int, int) { return Color{1, 2, 3}; }));
    };
    EXPECT_EQ(loadPrepared({png, 0, 5, 3, 24, 0}, decoder)->width, 2);
    EXPECT_EQ(decoded, png);
}

} // namespace
} // namespace tavrilune
