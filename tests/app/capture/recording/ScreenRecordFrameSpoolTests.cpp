#include "app/capture/recording/ScreenRecordFrameSpool.h"

#include <cerrno>
#include <future>
#include <thread>

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include "app/capture/recording/ScreenRecordGIFImage.h"
#include "core/support/fake/FaultInjectingFileSystem.h"
#include "core/support/fake/SequentialUuidSource.h"
#include "tests/support/TemporaryFolder.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;
using SpoolError = ScreenRecordFrameSpool::SpoolError;

QImage solid(int width, int height, QColor color, QImage::Format format = QImage::Format_RGB32) {
    QImage image(width, height, format);
    image.fill(color);
    return image;
}

struct Finished {
    std::optional<ScreenRecordFrameSpoolResult> result;
    std::exception_ptr error;
};

Finished finishAndWait(ScreenRecordFrameSpool& spool) {
    std::promise<Finished> done;
    spool.finish([&](auto result, auto error) { done.set_value({std::move(result), error}); });
    return done.get_future().get();
}

std::string describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const SpoolError& spoolError) {
        return spoolError.description();
    } catch (const FileSystemError& fileError) {
        return "errno " + std::to_string(fileError.errorNumber());
    }
}

class FrameSpoolTest : public ::testing::Test {
protected:
    void append(ScreenRecordFrameSpool& spool, const QImage& image, double time = 0) {
        ASSERT_TRUE(spool.frameGate().tryAcquire());
        spool.appendReserved(image, time, 800);
        // One frame at a time, so that no frame is dropped at the gate.
        while (spool.frameGate().inFlightCount() != 0) {
            std::this_thread::yield();
        }
    }

    ::tavrilune::testing::TemporaryFolder folder_;
    const fs::path root_ = folder_.path();
    PosixFileSystem posix_;
    FaultInjectingFileSystem files_{posix_};
    SequentialUuidSource uuids_;
};

TEST_F(FrameSpoolTest, WritesPrivateRawFramesInRedGreenBlueOrderOverWhite) {
    ScreenRecordFrameSpool spool(files_, uuids_, root_);
    EXPECT_EQ(spool.directory(), root_ / "Tavrilune-GIF-00000000-0000-0000-0000-000000000001");
    EXPECT_EQ(posix_.status(spool.directory())->mode, 0700u);
    append(spool, solid(10, 6, QColor(200, 100, 50)), 0.5);
    QImage translucent = solid(1600, 900, QColor(0, 0, 255, 128), QImage::Format_ARGB32);
    append(spool, translucent, 0.75);

    const Finished finished = finishAndWait(spool);
    ASSERT_TRUE(finished.result) << describe(finished.error);
    const auto& frames = finished.result->frames;
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].url, spool.directory() / "000000.raw");
    EXPECT_EQ(frames[1].url, spool.directory() / "000001.raw");
    EXPECT_EQ(frames[0].presentationTime, 0.5);
    EXPECT_EQ(frames[0].bitmapInfo, ScreenRecordGIFPixels::kRGBXBitmapInfo);
    EXPECT_EQ(frames[0].width, 10);
    EXPECT_EQ(frames[1].width, 800) << "fitted to the longest edge";
    EXPECT_EQ(frames[1].height, 450);
    for (const ScreenRecordFrameFile& frame : frames) {
        EXPECT_EQ(posix_.status(frame.url)->mode, 0600u);
        EXPECT_EQ(posix_.status(frame.url)->size, std::uint64_t(frame.height * frame.bytesPerRow));
        EXPECT_GE(frame.bytesPerRow, 4 * frame.width);
    }
    const std::string first = posix_.readFile(frames[0].url);
    EXPECT_EQ(std::uint8_t(first[0]), 200);
    EXPECT_EQ(std::uint8_t(first[1]), 100);
    EXPECT_EQ(std::uint8_t(first[2]), 50);
    // Half-transparent blue over white.
    const std::string second = posix_.readFile(frames[1].url);
    EXPECT_NEAR(std::uint8_t(second[0]), 127, 2);
    EXPECT_NEAR(std::uint8_t(second[1]), 127, 2);
    EXPECT_EQ(std::uint8_t(second[2]), 255);
}

TEST_F(FrameSpoolTest, FinishSaysWhyThereIsNothingToExport) {
    ScreenRecordFrameSpool empty(files_, uuids_, root_);
    EXPECT_EQ(describe(finishAndWait(empty).error), "录制未捕获到画面。");

    ScreenRecordFrameSpool unprepared(files_, uuids_, root_);
    append(unprepared, QImage());
    append(unprepared, QImage());
    EXPECT_EQ(describe(finishAndWait(unprepared).error), "无法归一化 GIF 帧。");
}

TEST_F(FrameSpoolTest, AFailedWriteStopsTheSpoolButReleasesEverySlot) {
    ScreenRecordFrameSpool spool(files_, uuids_, root_);
    for (int i = 0; i < 5; ++i) {
        append(spool, solid(4, 4, Qt::red));
    }
    files_.failCall("write", 1, ENOSPC);
    const int writes = files_.callCount("write");
    for (int i = 0; i < 4; ++i) {
        append(spool, solid(4, 4, Qt::red));
    }
    EXPECT_EQ(spool.frameGate().inFlightCount(), 0);
    EXPECT_EQ(files_.callCount("write"), writes + 1) << "frames after the failure were written";
    const Finished finished = finishAndWait(spool);
    EXPECT_EQ(describe(finished.error), "errno " + std::to_string(ENOSPC));
    const std::vector<std::string> names = posix_.listDirectory(spool.directory());
    EXPECT_EQ(names, (std::vector<std::string>{"000000.raw", "000001.raw", "000002.raw", "000003.raw", "000004.raw"}));
}

TEST_F(FrameSpoolTest, CancelRemovesTheFolderAndLaterFramesWriteNothing) {
    ScreenRecordFrameSpool spool(files_, uuids_, root_);
    append(spool, solid(4, 4, Qt::red));
    ASSERT_TRUE(spool.frameGate().tryAcquire());
    spool.cancel();
    spool.appendReserved(solid(4, 4, Qt::red), 1, 800);
    EXPECT_EQ(describe(finishAndWait(spool).error), "录制未捕获到画面。");
    EXPECT_FALSE(posix_.status(spool.directory()));
    EXPECT_EQ(spool.frameGate().inFlightCount(), 0);
}

TEST(GIFImageTest, LoadPreparedReadsOtherImagesFittedTo800) {
    ::tavrilune::testing::TemporaryFolder folder;
    const fs::path png = folder.path() / "frame.png";
    ASSERT_TRUE(solid(1000, 500, QColor(10, 20, 30)).save(QString::fromStdString(png.string())));
    const auto prepared =
        ScreenRecordGIFPixels::loadPrepared({png, 0, 0, 0, 0, 0}, ScreenRecordGIFPixels::decodeImageFile);
    ASSERT_TRUE(prepared);
    EXPECT_EQ(prepared->width, 800);
    EXPECT_EQ(prepared->height, 400);
    EXPECT_EQ(prepared->pixels[0], 10);
    EXPECT_EQ(prepared->pixels[2], 30);
    EXPECT_FALSE(ScreenRecordGIFPixels::decodeImageFile(folder.path() / "missing.png"));
}

} // namespace
} // namespace tavrilune
