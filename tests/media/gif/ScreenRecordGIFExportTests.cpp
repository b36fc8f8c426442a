#include "media/gif/ScreenRecordGIFExport.h"

#include <gif_lib.h>

#include <cstring>
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/support/CancellationError.h"
#include "core/support/fake/FaultInjectingFileSystem.h"
#include "core/support/fake/SequentialUuidSource.h"
#include "media/gif/GifWriter.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/UmaskScope.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;
using namespace ScreenRecordExporter;
using namespace ScreenRecordGIFPixels;

struct Rgb {
    std::uint8_t red, green, blue;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifPtr = std::unique_ptr<GifFileType, GifCloser>;

GifPtr readGif(const fs::path& path) {
    int error = 0;
    GifPtr gif(DGifOpenFileName(path.c_str(), &error));
    EXPECT_TRUE(gif) << error;
    if (gif) {
        EXPECT_EQ(DGifSlurp(gif.get()), GIF_OK);
    }
    return gif;
}

// The NETSCAPE2.0 loop count, or −1 without one.
int loopCount(const GifFileType& gif) {
    const SavedImage& first = gif.SavedImages[0];
    for (int i = 0; i + 1 < first.ExtensionBlockCount; ++i) {
        const ExtensionBlock& block = first.ExtensionBlocks[i];
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
            std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0) {
            const ExtensionBlock& data = first.ExtensionBlocks[i + 1];
            return data.Bytes[1] | data.Bytes[2] << 8;
        }
    }
    return -1;
}

Rgb pixelAt(const GifFileType& gif, int image, int x, int y) {
    const SavedImage& saved = gif.SavedImages[image];
    const ColorMapObject* map = saved.ImageDesc.ColorMap ? saved.ImageDesc.ColorMap : gif.SColorMap;
    const GifColorType color = map->Colors[saved.RasterBits[y * saved.ImageDesc.Width + x]];
    return {color.Red, color.Green, color.Blue};
}

class GIFExportTest : public ::testing::Test {
protected:
    // A spool of `count` raw frames whose pixel (x, y) of frame i is `colorAt(i, x, y)`,
    // with rows padded to a multiple of 16 bytes.
    template <typename ColorAt>
    ScreenRecordFrameSpoolResult spool(int count, int width, int height, ColorAt colorAt) {
        ScreenRecordFrameSpoolResult result{{}, root_ / "Tavrilune-GIF-TEST"};
        fs::create_directory(result.directory);
        const int bytesPerRow = (width * 4 + 15) / 16 * 16;
        for (int i = 0; i < count; ++i) {
            std::string bytes(static_cast<std::size_t>(bytesPerRow * height), '\x7f');
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const Rgb color = colorAt(i, x, y);
                    char* pixel = bytes.data() + y * bytesPerRow + x * 4;
                    pixel[0] = static_cast<char>(color.red);
                    pixel[1] = static_cast<char>(color.green);
                    pixel[2] = static_cast<char>(color.blue);
                }
            }
            char name[16];
            std::snprintf(name, sizeof name, "%06d.raw", i);
            posix_.writeAtomically(result.directory / name, bytes, 0600);
            result.frames.push_back({result.directory / name, i / 15.0, width, height, bytesPerRow, kRGBXBitmapInfo});
        }
        return result;
    }

    void exportTo(const ScreenRecordFrameSpoolResult& frames, int fps, const fs::path& to,
                  const Progress& onProgress = {}, std::stop_token stop = {}) {
        exportGIF(files_, uuids_, frames, fps, to, onProgress, {}, stop);
    }

    // What is left beside the destination: the spool folder and whatever the export left.
    std::vector<std::string> entries() { return posix_.listDirectory(root_); }

    ::tavrilune::testing::TemporaryFolder folder_;
    const fs::path root_ = folder_.path();
    PosixFileSystem posix_;
    FaultInjectingFileSystem files_{posix_};
    SequentialUuidSource uuids_;
};

TEST_F(GIFExportTest, WritesEveryFrameWithItsExactColoursLoopingForEver) {
    const Rgb colors[4] = {{255, 0, 0}, {0, 0, 255}, {20, 200, 20}, {250, 250, 250}};
    const auto pattern = [&](int i, int x, int y) { return colors[(x / 2 + y / 2 + i) % 4]; };
    const ScreenRecordFrameSpoolResult frames = spool(3, 6, 5, pattern);
    const fs::path destination = root_ / "clip.gif";
    posix_.writeAtomically(destination, "an older export", 0600);
    {
        const ::tavrilune::testing::UmaskScope umask(027);
        exportTo(frames, 15, destination);
    }

    EXPECT_EQ(entries(), (std::vector<std::string>{"Tavrilune-GIF-TEST", "clip.gif"}));
    EXPECT_EQ(posix_.status(destination)->mode, 0640u) << "the user's file follows the umask";
    const GifPtr gif = readGif(destination);
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->SWidth, 6);
    EXPECT_EQ(gif->SHeight, 5);
    ASSERT_EQ(gif->ImageCount, 3);
    EXPECT_EQ(loopCount(*gif), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(gif->SavedImages[i].ImageDesc.Width, 6);
        EXPECT_EQ(gif->SavedImages[i].ImageDesc.Height, 5);
        GraphicsControlBlock control{};
        ASSERT_EQ(DGifSavedExtensionToGCB(gif.get(), i, &control), GIF_OK);
        EXPECT_EQ(control.DelayTime, 7);
        EXPECT_EQ(control.TransparentColor, NO_TRANSPARENT_COLOR);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 6; ++x) {
                EXPECT_EQ(pixelAt(*gif, i, x, y), pattern(i, x, y)) << i << ": " << x << "," << y;
            }
        }
    }
}

TEST_F(GIFExportTest, FrameDelaysFollowTheFrameRate) {
    const struct {
        int fps;
        int centiseconds;
    } cases[] = {{15, 7}, {30, 4}, {60, 4}, {10, 10}, {0, 100}, {-3, 100}};
    for (const auto& rate : cases) {
        SCOPED_TRACE(rate.fps);
        EXPECT_EQ(GifWriter::delayCentiseconds(rate.fps), rate.centiseconds);
    }
    const ScreenRecordFrameSpoolResult frames = spool(1, 2, 2, [](int, int, int) { return Rgb{1, 2, 3}; });
    exportTo(frames, 0, root_ / "slow.gif");
    const GifPtr gif = readGif(root_ / "slow.gif");
    GraphicsControlBlock control{};
    ASSERT_EQ(DGifSavedExtensionToGCB(gif.get(), 0, &control), GIF_OK);
    EXPECT_EQ(control.DelayTime, 100);
}

TEST_F(GIFExportTest, ProgressRisesOverThePaletteThenAboutAHundredTimes) {
    const ScreenRecordFrameSpoolResult frames = spool(250, 2, 2, [](int i, int, int) {
        return Rgb{std::uint8_t(i), 0, 0};
    });
    std::vector<double> progress;
    exportTo(frames, 15, root_ / "long.gif", [&](double value) { progress.push_back(value); });
    ASSERT_EQ(progress.size(), 250u + 126u);
    EXPECT_DOUBLE_EQ(progress[0], 0.2 / 250);
    EXPECT_DOUBLE_EQ(progress[249], 0.2);
    // Encoding reports after frames 0, 2, …, 248 and after the last one, 249.
    for (int k = 0; k < 125; ++k) {
        EXPECT_DOUBLE_EQ(progress[static_cast<std::size_t>(250 + k)], 0.2 + 0.8 * (2 * k + 1) / 250.0) << k;
    }
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
}

TEST_F(GIFExportTest, CancellingInEitherPassLeavesNoFile) {
    const ScreenRecordFrameSpoolResult frames = spool(4, 3, 3, [](int i, int, int) {
        return Rgb{0, std::uint8_t(i * 50), 0};
    });
    for (const double cancelAt : {0.05, 0.3}) {
        SCOPED_TRACE(cancelAt);
        const fs::path destination = root_ / "cancelled.gif";
        posix_.writeAtomically(destination, "old", 0644);
        std::stop_source stop;
        EXPECT_THROW(exportTo(
                         frames, 15, destination,
                         [&](double value) {
                             if (value >= cancelAt) {
                                 stop.request_stop();
                             }
                         },
                         stop.get_token()),
                     CancellationError);
        EXPECT_EQ(entries(), std::vector<std::string>{"Tavrilune-GIF-TEST"});
    }
}

TEST_F(GIFExportTest, MissingFramesFailAsInvalidBeforeAndAsEncodingFailuresAfterThePalette) {
    ScreenRecordFrameSpoolResult frames = spool(3, 3, 3, [](int i, int, int) { return Rgb{0, 0, std::uint8_t(i)}; });
    const fs::path destination = root_ / "broken.gif";
    int reports = 0;
    try {
        // The third report ends the palette pass.
        exportTo(frames, 15, destination, [&](double) {
            if (++reports == 3) {
                posix_.remove(frames.frames[1].url);
            }
        });
        FAIL() << "a deleted frame was encoded";
    } catch (const ExportError& error) {
        EXPECT_EQ(error.description(), "GIF 编码失败。");
    }
    EXPECT_EQ(entries(), std::vector<std::string>{"Tavrilune-GIF-TEST"});

    try {
        exportTo(frames, 15, destination);
        FAIL() << "a missing frame went into the palette";
    } catch (const PixelError& error) {
        EXPECT_EQ(error.description(), "GIF 临时帧数据无效。");
    }
    EXPECT_THROW(exportTo(ScreenRecordFrameSpoolResult{}, 15, destination), ExportError);
    EXPECT_EQ(entries(), std::vector<std::string>{"Tavrilune-GIF-TEST"});
}

TEST_F(GIFExportTest, AFailingWriteIsAnEncodingFailureThatSaysWhyAndLeavesNothing) {
    const ScreenRecordFrameSpoolResult frames = spool(2, 3, 3, [](int, int, int) { return Rgb{9, 9, 9}; });
    for (const auto& [errorNumber, text] :
         {std::pair{ENOSPC, "GIF 编码失败。磁盘空间不足。"}, std::pair{EACCES, "GIF 编码失败。没有写入权限。"}}) {
        SCOPED_TRACE(text);
        files_.failCall("write", 2, errorNumber);
        try {
            exportTo(frames, 15, root_ / "full.gif");
            ADD_FAILURE() << "the failed write went unnoticed";
        } catch (const ExportError& error) {
            EXPECT_EQ(error.description(), text);
            EXPECT_EQ(error.errorNumber(), errorNumber);
        }
        EXPECT_EQ(entries(), std::vector<std::string>{"Tavrilune-GIF-TEST"});
    }
}

} // namespace
} // namespace tavrilune
