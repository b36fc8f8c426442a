#include "core/qrcode/QRCodeFileStore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/qrcode/QRCodeError.h"
#include "core/qrcode/QRCodeImageGenerator.h"
#include "core/support/fake/FaultInjectingFileSystem.h"
#include "tests/core/qrcode/QRCodeTestSupport.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;

mode_t modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

std::vector<std::string> entriesOf(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

std::vector<std::uint8_t> readBytes(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

class QRCodeFileStoreTest : public ::testing::Test {
protected:
    QRCodeRecord create(const std::string& content, FileSystem& fileSystem) {
        return QRCodeFileStore::create(content, source, folder, id, now, fileSystem);
    }
    QRCodeRecord create(const std::string& content) { return create(content, posix); }

    QRCodeError::Case failureOf(const std::string& content) {
        try {
            create(content);
        } catch (const QRCodeError& error) {
            return error.errorCase();
        }
        ADD_FAILURE() << "a QR file was made";
        return QRCodeError::Case::generationFailed;
    }

    testing::TemporaryFolder temporary;
    // Neither the folder nor its parent exists yet.
    fs::path folder = temporary.path() / "Tavrilune" / "QRCodes";
    // Lower-case hex digits in the id's text would name a file the sweep still accepts,
    // but every reader expects the upper-case form.
    Uuid id = Uuid::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f").value();
    Uuid source = Uuid::fromString("00000000-0000-0000-0000-00000000000A").value();
    Date now{1'700'000'000.5};
    PosixFileSystem posix;
};

TEST_F(QRCodeFileStoreTest, WritesOnePrivateFileNamedAfterTheRecord) {
    const QRCodeRecord record = create("  你好, QR 👋\n");

    const fs::path file = folder / "E621E1F8-C36C-495A-93FC-0C247A3E6E5F.png";
    EXPECT_EQ(record, (QRCodeRecord{.id = id,
                                    .content = "你好, QR 👋",
                                    .imagePath = file.string(),
                                    .sourceRecordID = source,
                                    .createdAt = now}));
    EXPECT_EQ(entriesOf(folder), std::vector<std::string>{file.filename().string()});
    EXPECT_EQ(modeOf(file), 0600U);
    EXPECT_EQ(modeOf(folder), 0700U);
    EXPECT_EQ(modeOf(folder.parent_path()), 0700U);

    const std::vector<std::uint8_t> png = readBytes(file);
    EXPECT_EQ(png, QRCodeImageGenerator::pngData(record.content, 12));
    const auto image = testing::decodePng(png);
    ASSERT_TRUE(image);
    const auto scanned = testing::scanQRCode(*image);
    ASSERT_TRUE(scanned);
    EXPECT_EQ(scanned->bytes, "你好, QR 👋");
}

TEST_F(QRCodeFileStoreTest, TightensAnExistingFolderAndReplacesAFileOfTheSameName) {
    fs::create_directories(folder);
    fs::permissions(folder, static_cast<fs::perms>(0755));
    std::ofstream(folder / (id.uuidString() + ".png")) << "stale";

    const QRCodeRecord record = create("fresh");

    EXPECT_EQ(modeOf(folder), 0700U);
    EXPECT_EQ(readBytes(record.imagePath), QRCodeImageGenerator::pngData("fresh", 12));
    EXPECT_EQ(entriesOf(folder).size(), 1U);
}

TEST_F(QRCodeFileStoreTest, BlankOrOversizedContentLeavesTheFolderWithoutAFile) {
    EXPECT_EQ(failureOf(" \t\n"), QRCodeError::Case::emptyContent);
    EXPECT_EQ(modeOf(folder), 0700U);
    EXPECT_TRUE(entriesOf(folder).empty());

    EXPECT_EQ(failureOf(std::string(2332, 'x')), QRCodeError::Case::generationFailed);
    EXPECT_TRUE(entriesOf(folder).empty());
}

// A folder path that is a link (to a folder, or to nothing yet) or not a folder at all is
// refused before anything is created, here or wherever it points.
TEST_F(QRCodeFileStoreTest, RefusesUnsafeFolderPathsBeforeCreatingAnything) {
    const fs::path target = temporary.path() / "elsewhere";
    fs::create_directory(target);
    fs::permissions(target, static_cast<fs::perms>(0755));
    const fs::path missingTarget = temporary.path() / "not-yet";
    fs::create_directories(folder.parent_path());

    const auto expectRefused = [&](const char* what) {
        EXPECT_EQ(failureOf("content"), QRCodeError::Case::unsafeDirectory) << what;
    };

    fs::create_directory_symlink(target, folder);
    expectRefused("link to a folder");
    EXPECT_TRUE(entriesOf(target).empty());
    EXPECT_EQ(modeOf(target), 0755U);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder)));
    fs::remove(folder);

    fs::create_directory_symlink(missingTarget, folder);
    expectRefused("dangling link");
    EXPECT_FALSE(fs::exists(fs::symlink_status(missingTarget)));
    fs::remove(folder);

    std::ofstream(folder) << "a file";
    expectRefused("regular file");
    EXPECT_EQ(readBytes(folder), (std::vector<std::uint8_t>{'a', ' ', 'f', 'i', 'l', 'e'}));
}

TEST_F(QRCodeFileStoreTest, AFailedWriteOrModeChangeLeavesNoFileAndReportsTheFileSystemError) {
    struct Failure {
        const char* operation;
        int call; // setMode is called for the folder first, then for the file
    };
    for (const Failure failure : {Failure{"writeAtomically", 1}, Failure{"setMode", 2}}) {
        FaultInjectingFileSystem fileSystem(posix);
        fileSystem.failCall(failure.operation, failure.call, ENOSPC);
        try {
            create("content", fileSystem);
            ADD_FAILURE() << failure.operation << " failed silently";
        } catch (const FileSystemError& error) {
            EXPECT_EQ(error.operation(), failure.operation);
            EXPECT_EQ(error.errorNumber(), ENOSPC);
        }
        EXPECT_TRUE(entriesOf(folder).empty()) << failure.operation;
    }
}

TEST_F(QRCodeFileStoreTest, AFolderThatCannotBeMadeOrTightenedIsReportedAsIs) {
    for (const char* operation : {"createDirectories", "setMode"}) {
        FaultInjectingFileSystem fileSystem(posix);
        fileSystem.failCall(operation, 1, EACCES);
        EXPECT_THROW(create("content", fileSystem), FileSystemError) << operation;
        EXPECT_EQ(fileSystem.callCount("writeAtomically"), 0) << operation;
    }
}

TEST_F(QRCodeFileStoreTest, ReadsOnlyARegularFileOfAtMostSixteenMebibytes) {
    fs::create_directories(folder);
    const fs::path png = folder / "code.png";
    std::ofstream(png, std::ios::binary) << std::string("\x89PNG\0bytes", 10);
    const fs::path largest = folder / "largest.png";
    const fs::path tooLarge = folder / "too-large.png";
    // Sparse files: the size is what counts, not what is on the disk.
    for (const auto& [file, size] : {std::pair{largest, QRCodeFileStore::maximumImageBytes},
                                     std::pair{tooLarge, QRCodeFileStore::maximumImageBytes + 1}}) {
        std::ofstream{file};
        fs::resize_file(file, size);
    }
    fs::create_symlink(png, folder / "link.png");
    const fs::path pipe = folder / "pipe.png";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

    EXPECT_EQ(QRCodeFileStore::readImage(png, posix), std::string("\x89PNG\0bytes", 10));
    EXPECT_EQ(QRCodeFileStore::readImage(largest, posix).value_or("").size(), QRCodeFileStore::maximumImageBytes);
    // A pipe would block the reader until something wrote to it.
    for (const fs::path& refused : {tooLarge, folder / "link.png", pipe, folder, folder / "missing.png"}) {
        EXPECT_EQ(QRCodeFileStore::readImage(refused, posix), std::nullopt) << refused;
    }
}

TEST_F(QRCodeFileStoreTest, AFileThatCannotBeOpenedOrReadGivesNothing) {
    fs::create_directories(folder);
    const fs::path png = folder / "code.png";
    std::ofstream(png) << "png";
    for (const char* operation : {"status", "openForReading", "read"}) {
        FaultInjectingFileSystem fileSystem(posix);
        fileSystem.failCall(operation, 1, EIO);
        EXPECT_EQ(QRCodeFileStore::readImage(png, fileSystem), std::nullopt) << operation;
    }
}

} // namespace
} // namespace tavrilune
