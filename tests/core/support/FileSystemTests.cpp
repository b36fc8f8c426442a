#include "core/support/FileSystem.h"
#include "core/support/fake/FaultInjectingFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/UmaskScope.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using testing::UmaskScope;

class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tavrilune-fs-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        char resolved[PATH_MAX];
        ASSERT_NE(::realpath(pattern, resolved), nullptr);
        realRoot_ = resolved;
    }

    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    static void put(const fs::path& path, const std::string& contents) {
        std::ofstream(path, std::ios::binary) << contents;
    }

    static mode_t modeOf(const fs::path& path) {
        struct stat info {};
        EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    }

    // The errno of the FileSystemError `action` throws, or 0.
    template <typename Action>
    static int errnoOf(Action&& action) {
        try {
            action();
        } catch (const FileSystemError& error) {
            return error.errorNumber();
        }
        return 0;
    }

    fs::path root_;
    fs::path realRoot_;
    PosixFileSystem files_;
};

TEST_F(FileSystemTest, CreatedFilesAndFoldersHaveExactlyTheirModeWhateverTheUmask) {
    for (const mode_t mask : {0000, 0022, 0077, 0277, 0777}) {
        SCOPED_TRACE(mask);
        const UmaskScope scope(mask);
        const fs::path top = root_ / ("mask" + std::to_string(mask));
        files_.createDirectories(top / "a" / "b", 0700);
        EXPECT_EQ(modeOf(top), 0700u);
        EXPECT_EQ(modeOf(top / "a"), 0700u);
        EXPECT_EQ(modeOf(top / "a" / "b"), 0700u);

        files_.writeAtomically(top / "written", "data", 0600);
        EXPECT_EQ(modeOf(top / "written"), 0600u);
        files_.copyFile(top / "written", top / "copied", 0600);
        EXPECT_EQ(modeOf(top / "copied"), 0600u);
        files_.writeAtomically(top / "shared", "data", 0644);
        EXPECT_EQ(modeOf(top / "shared"), 0644u);
        files_.createExclusive(top / "streamed", 0600)->close();
        EXPECT_EQ(modeOf(top / "streamed"), 0600u);
    }
}

// A file the user saves is the user's: the umask says who else may read it.
TEST_F(FileSystemTest, AUserFileTakesItsModeFromTheUmaskAndReplacesAtomically) {
    for (const auto& [mask, mode] : {std::pair<mode_t, mode_t>{0022, 0644}, {0077, 0600}, {0002, 0664}}) {
        SCOPED_TRACE(mask);
        const UmaskScope scope(mask);
        const fs::path file = root_ / ("picture" + std::to_string(mask) + ".png");
        files_.writeAtomically(file, "old", 0600);
        files_.writeUserFile(file, "new");
        EXPECT_EQ(files_.readFile(file), "new");
        EXPECT_EQ(modeOf(file), mode);
    }
    FaultInjectingFileSystem faulty(files_);
    faulty.failCall("writeUserFile", 1, ENOSPC);
    EXPECT_EQ(errnoOf([&] { faulty.writeUserFile(root_ / "picture18.png", "lost"); }), ENOSPC);
    EXPECT_EQ(files_.readFile(root_ / "picture18.png"), "new");
    EXPECT_EQ(errnoOf([&] { files_.writeUserFile(root_ / "missing" / "picture.png", "x"); }), ENOENT);
    EXPECT_EQ(files_.listDirectory(root_).size(), 3u) << "no temporary file stays";
}

TEST_F(FileSystemTest, CreateDirectoriesKeepsExistingFoldersAndRefusesAFileInTheWay) {
    fs::create_directory(root_ / "existing");
    ::chmod((root_ / "existing").c_str(), 0755);
    files_.createDirectories(root_ / "existing" / "new/", 0700);
    EXPECT_EQ(modeOf(root_ / "existing"), 0755u);
    EXPECT_EQ(modeOf(root_ / "existing" / "new"), 0700u);
    files_.createDirectories(root_ / "existing", 0700); // nothing to do

    put(root_ / "file", "x");
    EXPECT_EQ(errnoOf([&] { files_.createDirectories(root_ / "file", 0700); }), ENOTDIR);
    EXPECT_EQ(errnoOf([&] { files_.createDirectories(root_ / "file" / "below", 0700); }), ENOTDIR);
}

TEST_F(FileSystemTest, SetModeChangesAFileButNeverTheTargetOfALink) {
    put(root_ / "target", "x");
    ::chmod((root_ / "target").c_str(), 0644);
    files_.setMode(root_ / "target", 0600);
    EXPECT_EQ(modeOf(root_ / "target"), 0600u);

    fs::create_symlink(root_ / "target", root_ / "link");
    EXPECT_EQ(errnoOf([&] { files_.setMode(root_ / "link", 0666); }), ELOOP);
    EXPECT_EQ(modeOf(root_ / "target"), 0600u);

    EXPECT_EQ(errnoOf([&] { files_.setMode(root_ / "missing", 0600); }), ENOENT);
}

TEST_F(FileSystemTest, StatusDescribesTheEntryItselfWithNanosecondModificationTime) {
    put(root_ / "file", "12345");
    ::chmod((root_ / "file").c_str(), 0640);
    const timespec times[2] = {{1'700'000'000, 0}, {1'700'000'000, 250'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (root_ / "file").c_str(), times, 0), 0);
    fs::create_symlink(root_ / "file", root_ / "link");
    fs::create_directory(root_ / "folder");

    const auto file = files_.status(root_ / "file");
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->isRegular());
    EXPECT_EQ(file->size, 5u);
    EXPECT_EQ(file->mode, 0640u);
    EXPECT_EQ(file->modified, Date::fromSecondsSince1970(1'700'000'000.25));

    const auto link = files_.status(root_ / "link");
    ASSERT_TRUE(link);
    EXPECT_TRUE(link->isSymlink());
    EXPECT_TRUE(files_.status(root_ / "folder")->isDirectory());

    EXPECT_FALSE(files_.status(root_ / "missing"));
    EXPECT_FALSE(files_.status(root_ / "file" / "below"));
}

TEST_F(FileSystemTest, MoveNoReplaceRefusesAnExistingTargetAndLeavesBothFiles) {
    put(root_ / "a", "first");
    put(root_ / "b", "second");
    try {
        files_.moveNoReplace(root_ / "a", root_ / "b");
        FAIL() << "an existing target was replaced";
    } catch (const FileSystemError& error) {
        EXPECT_TRUE(error.isAlreadyExists());
        EXPECT_EQ(error.operation(), "moveNoReplace");
    }
    EXPECT_EQ(files_.readFile(root_ / "a"), "first");
    EXPECT_EQ(files_.readFile(root_ / "b"), "second");

    files_.moveNoReplace(root_ / "a", root_ / "c");
    EXPECT_FALSE(files_.status(root_ / "a"));
    EXPECT_EQ(files_.readFile(root_ / "c"), "first");

    fs::create_directory(root_ / "folder");
    files_.moveNoReplace(root_ / "folder", root_ / "moved");
    EXPECT_TRUE(files_.status(root_ / "moved")->isDirectory());

    EXPECT_EQ(errnoOf([&] { files_.moveNoReplace(root_ / "missing", root_ / "d"); }), ENOENT);
}

TEST_F(FileSystemTest, MoveReplacingReplacesTheTarget) {
    put(root_ / "a", "first");
    put(root_ / "b", "second");
    files_.moveReplacing(root_ / "a", root_ / "b");
    EXPECT_EQ(files_.listDirectory(root_), std::vector<std::string>{"b"});
    EXPECT_EQ(files_.readFile(root_ / "b"), "first");
}

TEST_F(FileSystemTest, WriteAtomicallyReplacesContentAndLeavesNoTemporaryFile) {
    files_.writeAtomically(root_ / "doc", "old", 0600);
    files_.writeAtomically(root_ / "doc", std::string(300'000, 'n'), 0600);
    EXPECT_EQ(files_.readFile(root_ / "doc"), std::string(300'000, 'n'));
    files_.writeAtomically(root_ / "doc", "", 0600);
    EXPECT_EQ(files_.readFile(root_ / "doc"), "");
    EXPECT_EQ(files_.listDirectory(root_), std::vector<std::string>{"doc"});
}

TEST_F(FileSystemTest, FailedAtomicWriteKeepsTheOldContent) {
    files_.writeAtomically(root_ / "doc", "old", 0600);
    FaultInjectingFileSystem faulty(files_);
    faulty.failCall("writeAtomically", 1, ENOSPC);
    EXPECT_EQ(errnoOf([&] { faulty.writeAtomically(root_ / "doc", "new", 0600); }), ENOSPC);
    EXPECT_EQ(files_.readFile(root_ / "doc"), "old");

    // A real failure at the rename: the temporary file must not be left behind.
    fs::create_directory(root_ / "folder");
    put(root_ / "folder" / "inside", "keep");
    EXPECT_NE(errnoOf([&] { files_.writeAtomically(root_ / "folder", "new", 0600); }), 0);
    EXPECT_THAT(files_.listDirectory(root_), ElementsAre("doc", "folder"));
    EXPECT_EQ(files_.readFile(root_ / "folder" / "inside"), "keep");

    EXPECT_EQ(errnoOf([&] { files_.writeAtomically(root_ / "missing" / "doc", "x", 0600); }), ENOENT);
}

TEST_F(FileSystemTest, CopyFileCopiesLargeContentAndRefusesToOverwrite) {
    std::string contents;
    for (int i = 0; i < 200'000; ++i) {
        contents += static_cast<char>(i * 7);
    }
    put(root_ / "source", contents);
    files_.copyFile(root_ / "source", root_ / "copy", 0600);
    EXPECT_EQ(files_.readFile(root_ / "copy"), contents);

    put(root_ / "existing", "mine");
    EXPECT_EQ(errnoOf([&] { files_.copyFile(root_ / "source", root_ / "existing", 0600); }), EEXIST);
    EXPECT_EQ(files_.readFile(root_ / "existing"), "mine");
}

TEST_F(FileSystemTest, CopyFileRefusesLinksFoldersAndMissingSourcesWithoutCreatingTheTarget) {
    put(root_ / "source", "x");
    fs::create_symlink(root_ / "source", root_ / "link");
    fs::create_directory(root_ / "folder");
    EXPECT_EQ(errnoOf([&] { files_.copyFile(root_ / "link", root_ / "t1", 0600); }), ELOOP);
    EXPECT_EQ(errnoOf([&] { files_.copyFile(root_ / "folder", root_ / "t2", 0600); }), EISDIR);
    EXPECT_EQ(errnoOf([&] { files_.copyFile(root_ / "missing", root_ / "t3", 0600); }), ENOENT);
    EXPECT_THAT(files_.listDirectory(root_), ElementsAre("folder", "link", "source"));
}

TEST_F(FileSystemTest, CanonicalPathResolvesExistingLinksAndNormalisesTheMissingRest) {
    fs::create_directories(root_ / "real" / "dir");
    fs::create_directory_symlink(root_ / "real", root_ / "link");

    EXPECT_EQ(files_.canonicalPath(root_ / "link" / "dir"), realRoot_ / "real" / "dir");
    EXPECT_EQ(files_.canonicalPath(root_ / "link" / "dir" / "missing" / ".." / "x" / "." / "y"),
              realRoot_ / "real" / "dir" / "x" / "y");
    // ".." after a link goes to the parent of where the link leads, as the kernel sees it.
    EXPECT_EQ(files_.canonicalPath(root_ / "link" / "dir" / ".."), realRoot_ / "real");
    EXPECT_EQ(files_.canonicalPath(root_ / "link" / "missing" / ".." / ".." / "other" / ""), realRoot_ / "other");
    EXPECT_EQ(files_.canonicalPath(root_ / "link" / "new" / ".."), realRoot_ / "real");
    EXPECT_EQ(files_.canonicalPath("/"), fs::path("/"));
    EXPECT_TRUE(files_.canonicalPath("relative/name").is_absolute());
}

TEST_F(FileSystemTest, RemoveDeletesLinksNotWhatTheyPointTo) {
    put(root_ / "file", "x");
    fs::create_directory(root_ / "folder");
    put(root_ / "folder" / "inside", "y");
    fs::create_symlink(root_ / "file", root_ / "fileLink");
    fs::create_directory_symlink(root_ / "folder", root_ / "folderLink");

    files_.remove(root_ / "fileLink");
    files_.remove(root_ / "folderLink");
    EXPECT_EQ(files_.readFile(root_ / "file"), "x");
    EXPECT_EQ(files_.readFile(root_ / "folder" / "inside"), "y");
    EXPECT_THAT(files_.listDirectory(root_), ElementsAre("file", "folder"));

    EXPECT_EQ(errnoOf([&] { files_.remove(root_ / "folder"); }), ENOTEMPTY);
    files_.remove(root_ / "folder" / "inside");
    files_.remove(root_ / "folder");
    files_.remove(root_ / "file");
    EXPECT_TRUE(files_.listDirectory(root_).empty());
    EXPECT_EQ(errnoOf([&] { files_.remove(root_ / "file"); }), ENOENT);
}

TEST_F(FileSystemTest, ListDirectorySortsNamesAndFailsOnAFile) {
    for (const char* name : {"b", "a", "C", ".hidden"}) {
        put(root_ / name, "");
    }
    EXPECT_THAT(files_.listDirectory(root_), ElementsAre(".hidden", "C", "a", "b"));
    EXPECT_EQ(errnoOf([&] { files_.listDirectory(root_ / "a"); }), ENOTDIR);
}

TEST_F(FileSystemTest, ErrorsNameTheOperationPathAndReason) {
    try {
        files_.readFile(root_ / "missing");
        FAIL();
    } catch (const FileSystemError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "readFile " + (root_ / "missing").string() + ": No such file or directory");
        EXPECT_EQ(error.operation(), "readFile");
        EXPECT_EQ(error.path(), root_ / "missing");
        EXPECT_TRUE(error.isNotFound());
        EXPECT_FALSE(error.isAlreadyExists());
    }
}

// /proc answers every new name in one of its folders with ENOENT; the folder is there, so
// the user must hear that it takes nothing, not that it is missing.
TEST_F(FileSystemTest, ANewFileRefusedInAFolderThatExistsIsAPermissionError) {
    const fs::path missingFolder = root_ / "missing" / "file";
    const struct {
        const char* name;
        fs::path path;
        int errorNumber;
    } cases[] = {{"procfs folder", "/proc/1/tavrilune-test", EACCES}, {"missing folder", missingFolder, ENOENT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errnoOf([&] { files_.createExclusive(c.path, 0600); }), c.errorNumber);
        EXPECT_EQ(errnoOf([&] { files_.writeAtomically(c.path, "x", 0600); }), c.errorNumber);
    }
    put(root_ / "source", "x");
    EXPECT_EQ(errnoOf([&] { files_.copyFile(root_ / "source", "/proc/1/tavrilune-test", 0600); }), EACCES);
    EXPECT_EQ(errnoOf([&] { files_.createDirectories("/proc/1/tavrilune-test", 0700); }), EACCES);
}

TEST_F(FileSystemTest, FaultInjectionFailsOnlyTheChosenCallCountedFromNow) {
    put(root_ / "file", "x");
    FaultInjectingFileSystem faulty(files_);
    faulty.readFile(root_ / "file");
    faulty.failCall("readFile", 2, EACCES);

    EXPECT_EQ(faulty.readFile(root_ / "file"), "x");
    try {
        faulty.readFile(root_ / "file");
        FAIL() << "the chosen call ran";
    } catch (const FileSystemError& error) {
        EXPECT_EQ(error.operation(), "readFile");
        EXPECT_EQ(error.errorNumber(), EACCES);
    }
    EXPECT_EQ(faulty.readFile(root_ / "file"), "x");
    EXPECT_EQ(faulty.callCount("readFile"), 4);
    EXPECT_EQ(faulty.callCount("status"), 0);

    // A failed call does not run: the folder is not created.
    faulty.failCall("createDirectories", 1);
    EXPECT_EQ(errnoOf([&] { faulty.createDirectories(root_ / "new", 0700); }), EIO);
    EXPECT_FALSE(files_.status(root_ / "new"));
    faulty.createDirectories(root_ / "new", 0700);
    EXPECT_TRUE(files_.status(root_ / "new"));

    // Real errors pass through unchanged.
    EXPECT_EQ(errnoOf([&] { faulty.readFile(root_ / "missing"); }), ENOENT);
}

TEST_F(FileSystemTest, CreateExclusiveWritesAndPatchesButNeverOpensAnExistingFile) {
    auto file = files_.createExclusive(root_ / "out", 0600);
    file->write("hello world");
    file->seek(6);
    file->write("there");
    file->sync();
    file->close();
    EXPECT_EQ(files_.readFile(root_ / "out"), "hello there");
    EXPECT_EQ(errnoOf([&] { files_.createExclusive(root_ / "out", 0600); }), EEXIST);
    EXPECT_EQ(files_.readFile(root_ / "out"), "hello there");

    auto reader = files_.openForReading(root_ / "out");
    EXPECT_EQ(reader->size(), 11u);
    char buffer[8];
    EXPECT_EQ(reader->read(buffer, sizeof buffer), 8u);
    EXPECT_EQ(std::string(buffer, 8), "hello th");
    EXPECT_EQ(reader->read(buffer, sizeof buffer), 3u);
    EXPECT_EQ(reader->read(buffer, sizeof buffer), 0u);
    reader->close();
    EXPECT_EQ(files_.openForReading("/dev/null")->size(), std::nullopt);
    EXPECT_EQ(errnoOf([&] { files_.openForReading(root_ / "missing"); }), ENOENT);
}

TEST_F(FileSystemTest, FaultInjectionFailsTheChosenWriteOfAnOpenFile) {
    FaultInjectingFileSystem faulty(files_);
    auto file = faulty.createExclusive(root_ / "out", 0600);
    faulty.failCall("write", 2, ENOSPC);
    file->write("a");
    EXPECT_EQ(errnoOf([&] { file->write("b"); }), ENOSPC);
    file->write("c");
    file->close();
    EXPECT_EQ(files_.readFile(root_ / "out"), "ac");
    EXPECT_EQ(faulty.callCount("write"), 3);
}

TEST_F(FileSystemTest, FaultInjectionCountsCallsFromSeveralThreads) {
    FaultInjectingFileSystem faulty(files_);
    faulty.failCall("status", 150, EIO);
    std::vector<std::thread> threads;
    std::atomic<int> failures = 0;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i) {
                if (errnoOf([&] { faulty.status(root_); }) != 0) {
                    ++failures;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(faulty.callCount("status"), 400);
    EXPECT_EQ(failures, 1);
}

} // namespace
} // namespace tavrilune
