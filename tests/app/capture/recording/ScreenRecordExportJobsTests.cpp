#include "app/capture/recording/ScreenRecordExportJobs.h"

#include <coroutine>
#include <deque>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/support/CancellationError.h"
#include "core/support/fake/ManualExecutor.h"
#include "core/support/fake/SequentialUuidSource.h"
#include "tests/support/TemporaryFolder.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

class ExportJobsTest : public ::testing::Test {
protected:
    // Runs the next job handed to the thread pool, as a worker would.
    void runNextJob() {
        ASSERT_FALSE(pool_.empty());
        auto job = std::move(pool_.front());
        pool_.pop_front();
        job();
    }

    ::tavrilune::testing::TemporaryFolder folder_;
    const fs::path root_ = folder_.path();
    PosixFileSystem files_;
    SequentialUuidSource uuids_;
    std::deque<std::function<void()>> pool_;
    std::shared_ptr<ManualExecutor> executor_ = std::make_shared<ManualExecutor>();
    ScreenRecordExportJobs jobs_{
        {files_, uuids_, [this](std::function<void()> job) { pool_.push_back(std::move(job)); }, executor_}};
};

TEST_F(ExportJobsTest, WorkRunsOnThePoolAndItsOutcomeArrivesThroughTheMainExecutor) {
    files_.writeAtomically(root_ / "recording.mp4", "movie", 0600);
    std::vector<double> progress;
    auto install = jobs_.installFinishedFileOffMain(root_ / "recording.mp4", root_ / "clip.mp4",
                                                    [&](double value) { progress.push_back(value); });
    install.await_suspend(std::noop_coroutine());
    EXPECT_FALSE(files_.status(root_ / "clip.mp4"));
    runNextJob();
    EXPECT_THAT(progress, ElementsAre(1.0));
    EXPECT_EQ(executor_->drain(), 1);
    EXPECT_TRUE(install.await_resume().succeeded());
    EXPECT_EQ(files_.readFile(root_ / "clip.mp4"), "movie");

    fs::create_directory(root_ / "Tavrilune-GIF-1");
    files_.writeAtomically(root_ / "Tavrilune-GIF-1" / "000000.raw", "frame", 0600);
    auto discard = jobs_.discardSpool({{}, root_ / "Tavrilune-GIF-1"});
    discard.await_suspend(std::noop_coroutine());
    runNextJob();
    executor_->drain();
    EXPECT_TRUE(discard.await_resume().succeeded());
    EXPECT_FALSE(files_.status(root_ / "Tavrilune-GIF-1"));
}

TEST_F(ExportJobsTest, AnAwaiterGivenUpOnStopsItsWork) {
    files_.writeAtomically(root_ / "recording.mp4", "movie", 0600);
    {
        auto install = jobs_.installFinishedFileOffMain(root_ / "recording.mp4", root_ / "clip.mp4", {});
        install.await_suspend(std::noop_coroutine());
    }
    runNextJob();
    EXPECT_EQ(executor_->drain(), 1);
    EXPECT_EQ(files_.listDirectory(root_), std::vector<std::string>{"recording.mp4"});

    auto failing = jobs_.exportGIF({}, 15, root_ / "clip.gif", {});
    failing.await_suspend(std::noop_coroutine());
    runNextJob();
    executor_->drain();
    EXPECT_THROW(failing.await_resume().value(), ScreenRecordExporter::ExportError);
}

} // namespace
} // namespace tavrilune
