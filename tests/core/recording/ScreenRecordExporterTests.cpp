#include "core/recording/ScreenRecordExporter.h"

#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include <fmt/format.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/support/CancellationError.h"
#include "core/support/fake/FaultInjectingFileSystem.h"
#include "core/support/fake/SequentialUuidSource.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/UmaskScope.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;
using namespace ScreenRecordExporter;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::size_t kMiB = 1024 * 1024;

class InstallTest : public ::testing::Test {
protected:
    void put(const fs::path& path, std::size_t size, mode_t mode = 0644) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) {
            bytes[i] = static_cast<char>(i * 31 % 251);
        }
        posix_.writeAtomically(path, bytes, mode);
    }

    void install(const fs::path& from, const fs::path& to, std::stop_token stop = {}) {
        installFinishedFile(
            files_, uuids_, from, to, [&](double value) { progress_.push_back(value); }, stop);
    }

    std::vector<std::string> entries() { return posix_.listDirectory(root_); }

    ::tavrilune::testing::TemporaryFolder folder_;
    const fs::path root_ = folder_.path();
    PosixFileSystem posix_;
    FaultInjectingFileSystem files_{posix_};
    SequentialUuidSource uuids_;
    std::vector<double> progress_;
};

TEST_F(InstallTest, ARenameReportsOnceAndReplacesTheDestination) {
    const ::tavrilune::testing::UmaskScope umask(027);
    put(root_ / "recording.mp4", 1000, 0600);
    put(root_ / "clip.mp4", 10);
    install(root_ / "recording.mp4", root_ / "clip.mp4");
    EXPECT_THAT(progress_, ElementsAre(1.0));
    EXPECT_EQ(entries(), std::vector<std::string>{"clip.mp4"});
    EXPECT_EQ(posix_.status(root_ / "clip.mp4")->size, 1000u);
    EXPECT_EQ(posix_.status(root_ / "clip.mp4")->mode, 0640u) << "the user's file follows the umask";
}

TEST_F(InstallTest, WhenTheRenameFailsTheFileIsCopiedInChunksWithProgress) {
    const ::tavrilune::testing::UmaskScope umask(022);
    const std::size_t size = 5 * kMiB / 2;
    put(root_ / "recording.mp4", size);
    const std::string bytes = posix_.readFile(root_ / "recording.mp4");
    files_.failCall("moveReplacing", 1, EXDEV);
    install(root_ / "recording.mp4", root_ / "clip.mp4");
    EXPECT_THAT(progress_, ElementsAre(0.4, 0.8, 1.0));
    EXPECT_EQ(entries(), std::vector<std::string>{"clip.mp4"});
    EXPECT_EQ(posix_.readFile(root_ / "clip.mp4"), bytes);
    EXPECT_EQ(posix_.status(root_ / "clip.mp4")->mode, 0644u);

    progress_.clear();
    put(root_ / "empty.mp4", 0);
    files_.failCall("moveReplacing", 1, EXDEV);
    install(root_ / "empty.mp4", root_ / "empty-clip.mp4");
    EXPECT_THAT(progress_, IsEmpty());
    EXPECT_EQ(posix_.status(root_ / "empty-clip.mp4")->size, 0u);
    EXPECT_FALSE(posix_.status(root_ / "empty.mp4"));

    progress_.clear();
    put(root_ / "unsized.mp4", 3 * kMiB / 2);
    files_.failCall("moveReplacing", 1, EXDEV);
    files_.failCall("size", 1, EIO);
    install(root_ / "unsized.mp4", root_ / "unsized-clip.mp4");
    EXPECT_THAT(progress_, ElementsAre(1.0, 1.0)) << "without a size the first chunk reports the whole";
}

TEST_F(InstallTest, CancellingMidCopyLeavesTheSourceAndNothingElse) {
    put(root_ / "recording.mp4", 3 * kMiB);
    put(root_ / "clip.mp4", 10);
    files_.failCall("moveReplacing", 1, EXDEV);
    std::stop_source stop;
    EXPECT_THROW(installFinishedFile(
                     files_, uuids_, root_ / "recording.mp4", root_ / "clip.mp4", [&](double) { stop.request_stop(); },
                     stop.get_token()),
                 CancellationError);
    EXPECT_EQ(entries(), std::vector<std::string>{"recording.mp4"});
    EXPECT_EQ(posix_.status(root_ / "recording.mp4")->size, 3 * kMiB);
}

TEST_F(InstallTest, FailuresLeaveTheSourceWhereItWas) {
    put(root_ / "recording.mp4", 2 * kMiB);
    put(root_ / "clip.mp4", 10);
    files_.failCall("remove", 1, EBUSY);
    try {
        install(root_ / "recording.mp4", root_ / "clip.mp4");
        FAIL() << "installed over a destination it could not remove";
    } catch (const FileSystemError& error) {
        EXPECT_EQ(error.errorNumber(), EBUSY);
    }
    EXPECT_EQ(entries(), (std::vector<std::string>{"clip.mp4", "recording.mp4"}));

    files_.failCall("moveReplacing", 1, EXDEV);
    files_.failCall("write", 2, ENOSPC);
    try {
        install(root_ / "recording.mp4", root_ / "clip.mp4");
        FAIL() << "a full disk went unnoticed";
    } catch (const FileSystemError& error) {
        EXPECT_EQ(error.errorNumber(), ENOSPC);
    }
    EXPECT_EQ(entries(), std::vector<std::string>{"recording.mp4"});
    EXPECT_EQ(posix_.status(root_ / "recording.mp4")->size, 2 * kMiB);
}

TEST(OutputDirectoryTest, BlankSettingsGiveTheMoviesFolderAndOthersAreTrimmed) {
    ScreenRecordSettings settings;
    const struct {
        std::string path;
        fs::path movies;
        fs::path expected;
    } cases[] = {
        {"", "/home/u/Videos", "/home/u/Videos/Tavrilune"},
        {" \n\t ", "/home/u/Videos", "/home/u/Videos/Tavrilune"},
        {"  /data/clips \n", "/home/u/Videos", "/data/clips"},
        {"~/clips", "/home/u/Videos", "~/clips"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.path);
        settings.outputDirectoryPath = testCase.path;
        EXPECT_EQ(resolvedOutputDirectory(settings, testCase.movies), testCase.expected);
    }
    settings.outputDirectoryPath = "";
    EXPECT_EQ(resolvedOutputDirectory(settings, {}).filename(), "Tavrilune");
    EXPECT_EQ(resolvedOutputDirectory(settings, {}).parent_path().filename(), "Movies");
}

struct FolderCase {
    std::string name;
    // The folder, made in the given temporary folder.
    std::function<fs::path(const fs::path&)> folder;
    std::optional<std::string> problem;
    int failingCreate = 0;
};

void PrintTo(const FolderCase& folderCase, std::ostream* out) { *out << folderCase.name; }

class OutputFolderTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(OutputFolderTest, OnlyAFolderOutsideTheSystemsVirtualOnesThatTakesAFileWillDo) {
    const FolderCase& c = GetParam();
    ::tavrilune::testing::TemporaryFolder temporary;
    PosixFileSystem posix;
    FaultInjectingFileSystem files(posix);
    SequentialUuidSource uuids(1);
    if (c.failingCreate != 0) {
        files.failCall("createExclusive", 1, c.failingCreate);
    }
    const fs::path folder = c.folder(temporary.path());
    const std::optional<std::string> problem = outputFolderProblem(files, uuids, folder);
    EXPECT_EQ(problem,
              c.problem ? std::optional(fmt::format(fmt::runtime(*c.problem), folder.string())) : std::nullopt);
    // The file that tried the folder is gone again.
    EXPECT_THAT(fs::is_directory(temporary.path()) ? posix.listDirectory(temporary.path()) : std::vector<std::string>{},
                ::testing::Each(::testing::Not(::testing::StartsWith(".tavrilune-write-check-"))));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, OutputFolderTest,
    ::testing::Values(
        FolderCase{"Writable", [](const fs::path& temporary) { return temporary; }, std::nullopt},
        FolderCase{"LinkToAWritableFolder",
                   [](const fs::path& temporary) {
                       fs::create_directory(temporary / "real");
                       fs::create_directory_symlink(temporary / "real", temporary / "link");
                       return temporary / "link";
                   },
                   std::nullopt},
        FolderCase{"Proc", [](const fs::path&) { return fs::path("/proc/self"); },
                   "「{}」是系统的虚拟文件夹，不能存放录屏。"},
        FolderCase{"LinkIntoSys",
                   [](const fs::path& temporary) {
                       fs::create_directory_symlink("/sys/kernel", temporary / "kernel");
                       return temporary / "kernel";
                   },
                   "「{}」是系统的虚拟文件夹，不能存放录屏。"},
        FolderCase{"Dev", [](const fs::path&) { return fs::path("/dev"); }, "「{}」是系统的虚拟文件夹，不能存放录屏。"},
        FolderCase{"Missing", [](const fs::path& temporary) { return temporary / "gone"; }, "「{}」不存在。"},
        FolderCase{"AFile",
                   [](const fs::path& temporary) {
                       std::ofstream(temporary / "file") << "x";
                       return temporary / "file";
                   },
                   "「{}」不是文件夹。"},
        // Tests run as root, whom no folder mode keeps out.
        FolderCase{"NotWritable", [](const fs::path& temporary) { return temporary; }, "无法写入「{}」：没有写入权限。",
                   EACCES}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return info.param.name; });

} // namespace
} // namespace tavrilune
