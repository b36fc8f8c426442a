#include "core/recording/ScreenCaptureGeometry.h"
#include "core/recording/ScreenRecordStorageEstimate.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

TEST(ScreenRecordStorageEstimateTest, FormatBytesUsesPowersOf1024) {
    const struct {
        std::int64_t bytes;
        const char* expected;
    } cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1 KB"},
        {1536, "2 KB"},
        {1048575, "1024 KB"},
        {1048576, "1 MB"},
        {31104000, "30 MB"},
        {1073741823, "1024 MB"},
        {1073741824, "1.0 GB"},
        {1500000000, "1.4 GB"},
        {-1, "0 B"},
        {std::numeric_limits<std::int64_t>::min(), "0 B"},
        {std::numeric_limits<std::int64_t>::max(), "8589934592.0 GB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScreenRecordStorageEstimate::formatBytes(c.bytes), c.expected) << c.bytes;
    }
}

TEST(ScreenRecordStorageEstimateTest, MP4AndGIFEstimatesOfAFullHDSelection) {
    ScreenRecordSettings settings;
    settings.durationSeconds = 10;
    settings.framesPerSecond = 30;

    auto mp4 = ScreenRecordStorageEstimate::estimate(settings, 1920, 1080, 1);
    EXPECT_EQ(mp4, ScreenRecordStorageEstimate(31104000, false));
    EXPECT_EQ(mp4.caption(), "约占用 30 MB");
    EXPECT_EQ(mp4.byteLabel(), "30 MB");
    EXPECT_FALSE(mp4.isLarge());

    settings.framesPerSecond = 60;
    mp4 = ScreenRecordStorageEstimate::estimate(settings, 1920, 1080, 1);
    EXPECT_EQ(mp4.bytes, 46656000);
    EXPECT_EQ(mp4.caption(), "约占用 44 MB");

    settings.framesPerSecond = 30;
    settings.exportFormat = ScreenRecordFileFormat::gif;
    const auto gif = ScreenRecordStorageEstimate::estimate(settings, 1920, 1080, 1);
    EXPECT_EQ(gif, ScreenRecordStorageEstimate(800LL * 450 * 150 * 4, true));
    EXPECT_EQ(gif.bytes, 216000000);
    EXPECT_EQ(gif.caption(), "约占用 206 MB");
}

TEST(ScreenRecordStorageEstimateTest, EstimateClampsTheLooseValuesItIsGiven) {
    // 0.2 s and 7 fps count as 1 s at 10 fps; a 4K selection at scale 2 is fitted under
    // the quality's edge before the bitrate is taken.
    const auto gif = ScreenRecordStorageEstimate::estimate(0.2, 7, ScreenRecordFileFormat::gif,
                                                           ScreenRecordQuality::high, 10, 10, 1);
    EXPECT_EQ(gif.bytes, 10LL * 10 * 10 * 4);
    const auto low = ScreenRecordStorageEstimate::estimate(1, 30, ScreenRecordFileFormat::mp4, ScreenRecordQuality::low,
                                                           3840, 2160, 2);
    EXPECT_EQ(low.bytes, 1920LL * 1080 * 4 / 8);
    const auto tiny =
        ScreenRecordStorageEstimate::estimate(1, 30, ScreenRecordFileFormat::mp4, ScreenRecordQuality::low, 0, 0, 0);
    EXPECT_EQ(tiny.bytes, 1200000 / 8);
}

TEST(ScreenRecordStorageEstimateTest, AbsurdInputsGiveADefinedResult) {
    for (const double size : {inf, -inf, std::nan(""), 1e300, -1e300}) {
        for (const auto format : allScreenRecordFileFormats) {
            const auto estimate = ScreenRecordStorageEstimate::estimate(
                1e300, std::numeric_limits<std::int64_t>::max(), format, ScreenRecordQuality::high, size, size, 2);
            EXPECT_GE(estimate.bytes, 0) << size;
        }
    }
}

TEST(ScreenRecordStorageEstimateTest, LargeFromOneDecimalBillionAndNeverNegative) {
    EXPECT_FALSE(ScreenRecordStorageEstimate(999999999, false).isLarge());
    EXPECT_TRUE(ScreenRecordStorageEstimate(1000000000, false).isLarge());
    EXPECT_EQ(ScreenRecordStorageEstimate(-5, true).bytes, 0);
}

TEST(ScreenRecordExportScaleTest, FitShrinksToTheLongestEdgeAndEvensTheSides) {
    const struct {
        double width, height, maxEdge;
        std::int64_t w, h;
        double scale;
    } cases[] = {
        {1920, 1080, 800, 800, 450, 800.0 / 1920},
        {1001, 501, 3840, 1000, 500, 1},
        {1000, 3, 800, 800, 2, 0.8},
        {1, 1, 800, 0, 0, 1},
        {0, -5, 800, 0, 0, 1},
        {3, 3, 800, 2, 2, 1},
        {std::nan(""), 1080, 1920, 0, 1080, 1},
        {inf, 1080, 800, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const auto fit = ScreenRecordExportScale::fit(c.width, c.height, c.maxEdge);
        EXPECT_EQ(fit.width, c.w) << c.width << "x" << c.height;
        EXPECT_EQ(fit.height, c.h) << c.width << "x" << c.height;
        EXPECT_DOUBLE_EQ(fit.scale, c.scale) << c.width << "x" << c.height;
    }
}

TEST(ScreenCaptureGeometryTest, NativePixelSizeRoundsAndKeepsTwoPixels) {
    const struct {
        double width, height, scale;
        std::int64_t w, h;
    } cases[] = {
        {100.4, 50, 2, 201, 100},
        {0.4, 0.4, 2, 2, 2},
        {500, 300, -1, 2, 2},
        {500, 300, 0, 2, 2},
        {100.25, 10.75, 2, 201, 22}, // 200.5 and 21.5: halves away from zero
        {std::nan(""), 1e300, std::nan(""), 2, 2},
        {1e300, 10, 1, std::numeric_limits<std::int64_t>::max(), 10},
    };
    for (const auto& c : cases) {
        const auto size = ScreenCaptureGeometry::nativePixelSize(c.width, c.height, c.scale);
        EXPECT_EQ(size.width, c.w) << c.width << "x" << c.height << "@" << c.scale;
        EXPECT_EQ(size.height, c.h) << c.width << "x" << c.height << "@" << c.scale;
    }
}

TEST(ScreenCaptureGeometryTest, SelectionLocalPointIsHalfOpenAndMeasuredFromTheTop) {
    const Rect selections[] = {Rect(100, 100, 200, 50), Rect(300, 100, -200, 50), Rect(300, 150, -200, -50)};
    const struct {
        double x, y;
        std::optional<Point> expected;
    } cases[] = {
        {100, 100, Point{0, 50}},   {299.5, 149.5, Point{199.5, 0.5}}, {200, 125, Point{100, 25}},
        {300, 120, std::nullopt},   {150, 150, std::nullopt},          {99.99, 120, std::nullopt},
        {150, 99.99, std::nullopt}, {std::nan(""), 120, std::nullopt},
    };
    for (const Rect& selection : selections) {
        for (const auto& c : cases) {
            EXPECT_EQ(ScreenCaptureGeometry::selectionLocalPoint(c.x, c.y, selection), c.expected)
                << c.x << "," << c.y << " in width " << selection.size.width;
        }
    }
}

TEST(ScreenCaptureGeometryTest, SourceRectIsMeasuredFromTheScreensTopLeft) {
    EXPECT_EQ(ScreenCaptureGeometry::sourceRect(Rect(100, 100, 200, 50), Rect(0, 0, 1440, 900)),
              Rect(100, 750, 200, 50));
    EXPECT_EQ(ScreenCaptureGeometry::sourceRect(Rect(300, 150, -200, -50), Rect(0, 0, 1440, 900)),
              Rect(100, 750, 200, 50));
    EXPECT_EQ(ScreenCaptureGeometry::sourceRect(Rect(1500, 0, 100, 100), Rect(1440, -200, 1920, 1080)),
              Rect(60, 780, 100, 100));
}

} // namespace
} // namespace tavrilune
