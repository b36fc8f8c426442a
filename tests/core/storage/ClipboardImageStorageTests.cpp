#include "core/storage/ClipboardImageStorage.h"

#include <string>

#include <gtest/gtest.h>

#include "core/support/fake/FaultInjectingFileSystem.h"
#include "tests/core/storage/StorageTestSupport.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;

class ClipboardImageStorageTest : public ::testing::Test {
protected:
    fs::path image() const { return folder_.path() / "abc.source.png"; }
    fs::path companion() const { return folder_.path() / "abc.source.png.pasteboard"; }

    testing::TemporaryFolder folder_;
    PosixFileSystem posix_;
};

TEST_F(ClipboardImageStorageTest, CompanionIsTheImageNameWithPasteboardAppended) {
    EXPECT_EQ(ClipboardImageStorage::pasteboardURL(image()), companion());
}

TEST_F(ClipboardImageStorageTest, SizeCountsTheImageAndItsCompanion) {
    EXPECT_EQ(ClipboardImageStorage::size(posix_, image()), 0);
    testing::writeBytes(image(), std::string(1000, 'i'));
    EXPECT_EQ(ClipboardImageStorage::size(posix_, image()), 1000);
    testing::writeBytes(companion(), std::string(300, 'p'));
    EXPECT_EQ(ClipboardImageStorage::size(posix_, image()), 1300);

    FaultInjectingFileSystem faulty(posix_);
    faulty.failCall("status", 1);
    EXPECT_EQ(ClipboardImageStorage::size(faulty, image()), 300);
}

TEST_F(ClipboardImageStorageTest, RemoveTakesBothFilesAndSkipsMissingOnes) {
    testing::writeBytes(companion(), "p");
    EXPECT_NO_THROW(ClipboardImageStorage::remove(posix_, image()));
    EXPECT_FALSE(fs::exists(companion()));

    testing::writeBytes(image(), "i");
    testing::writeBytes(companion(), "p");
    ClipboardImageStorage::remove(posix_, image());
    EXPECT_FALSE(fs::exists(image()));
    EXPECT_FALSE(fs::exists(companion()));
    EXPECT_NO_THROW(ClipboardImageStorage::remove(posix_, image()));
}

TEST_F(ClipboardImageStorageTest, FailureToRemoveTheImageKeepsTheCompanion) {
    testing::writeBytes(image(), "i");
    testing::writeBytes(companion(), "p");
    FaultInjectingFileSystem faulty(posix_);
    faulty.failCall("remove", 1, EBUSY);
    EXPECT_THROW(ClipboardImageStorage::remove(faulty, image()), FileSystemError);
    EXPECT_TRUE(fs::exists(companion()));

    faulty.failCall("remove", 2, EBUSY);
    EXPECT_THROW(ClipboardImageStorage::remove(faulty, image()), FileSystemError);
    EXPECT_FALSE(fs::exists(image()));
}

} // namespace
} // namespace tavrilune
