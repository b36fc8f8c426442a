#include "core/recording/ScreenRecordTemporaryFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include <gtest/gtest.h>

#include "tests/support/TemporaryFolder.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;
using namespace ScreenRecordTemporaryFolder;

constexpr double kDay = 24 * 60 * 60;

class TemporaryFolderTest : public ::testing::Test {
protected:
    // Gives `path` itself (not a link's target) a modification time `days` before now_.
    void age(const fs::path& path, double days) {
        const double when = now_.secondsSince1970 - days * kDay;
        timespec times[2];
        times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(when);
        times[0].tv_nsec = times[1].tv_nsec = 0;
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
    }

    ::tavrilune::testing::TemporaryFolder folder_;
    const fs::path root_ = folder_.path();
    PosixFileSystem files_;
    Date now_ = Date::fromSecondsSince1970(1'800'000'000);
};

TEST_F(TemporaryFolderTest, IsCreatedPrivateAndRefusedWhenALink) {
    const fs::path folder = root_ / "cache" / "Tavrilune" / "tmp";
    EXPECT_EQ(prepare(files_, folder), folder);
    EXPECT_EQ(files_.status(folder)->mode, 0700u);
    files_.setMode(folder, 0755);
    prepare(files_, folder);
    EXPECT_EQ(files_.status(folder)->mode, 0700u);

    fs::create_directory(root_ / "elsewhere");
    fs::create_directory_symlink(root_ / "elsewhere", root_ / "linked");
    try {
        prepare(files_, root_ / "linked");
        FAIL() << "a linked folder was accepted";
    } catch (const FileSystemError& error) {
        EXPECT_EQ(error.errorNumber(), ELOOP);
    }
}

TEST_F(TemporaryFolderTest, SweepRemovesOnlyOurOldEntriesAndNeverFollowsLinks) {
    const fs::path spool = root_ / "Tavrilune-GIF-0000";
    fs::create_directory(spool);
    files_.writeAtomically(spool / "000000.raw", "frame", 0600);
    // A link inside an old spool is removed without touching what it points to.
    const fs::path outside = root_ / "outside.txt";
    files_.writeAtomically(outside, "keep", 0600);
    fs::create_symlink(outside, spool / "link");
    age(spool, 11);
    const fs::path oldRecording = root_ / "Tavrilune-Record-0001.mp4";
    files_.writeAtomically(oldRecording, "mp4", 0600);
    age(oldRecording, 11);
    const fs::path recent = root_ / "Tavrilune-Record-0002.mp4";
    files_.writeAtomically(recent, "mp4", 0600);
    age(recent, 9);
    const fs::path foreign = root_ / "notes.txt";
    files_.writeAtomically(foreign, "mine", 0600);
    age(foreign, 30);

    EXPECT_FALSE(sweep(files_, root_, now_).has_value());

    EXPECT_EQ(files_.listDirectory(root_),
              (std::vector<std::string>{"Tavrilune-Record-0002.mp4", "notes.txt", "outside.txt"}));
    EXPECT_EQ(files_.readFile(outside), "keep");
}

TEST_F(TemporaryFolderTest, SweepRefusesAFolderThatIsALinkOrNoFolderAndRemovesNothingThroughIt) {
    // Old entries of ours in a folder the temporary folder's name leads to.
    const fs::path elsewhere = root_ / "elsewhere";
    fs::create_directory(elsewhere);
    files_.writeAtomically(elsewhere / "Tavrilune-Record-0001.mp4", "someone's", 0600);
    age(elsewhere / "Tavrilune-Record-0001.mp4", 30);
    fs::create_directory_symlink(elsewhere, root_ / "linked");
    files_.writeAtomically(root_ / "file", "", 0600);

    const struct {
        const char* name;
        int refusal; // 0: swept or nothing to sweep
    } cases[] = {{"linked", ELOOP}, {"file", ENOTDIR}, {"missing", 0}};
    for (const auto& c : cases) {
        const auto refused = sweep(files_, root_ / c.name, now_);
        EXPECT_EQ(refused ? refused->errorNumber() : 0, c.refusal) << c.name;
    }
    EXPECT_EQ(files_.readFile(elsewhere / "Tavrilune-Record-0001.mp4"), "someone's");

    // A folder of ours with a wider mode is made private and swept.
    fs::create_directory(root_ / "wide");
    files_.setMode(root_ / "wide", 0755);
    EXPECT_FALSE(sweep(files_, root_ / "wide", now_).has_value());
    EXPECT_EQ(files_.status(root_ / "wide")->mode, 0700u);
}

} // namespace
} // namespace tavrilune
