#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/persistence/ManagedStorageMaintenance.h"
#include "core/support/fake/ManualClock.h"
#include "tests/app/persistence/StartupTestSupport.h"

namespace tavrilune::testing {
namespace {

namespace fs = std::filesystem;
using ManagedStorageMaintenance::ManagedStorageError;

const std::string kHash(64, 'a');

class ManagedStorageTest : public ::testing::Test {
protected:
    ManagedStorageTest() : images(folder.path() / "Images"), qrCodes(folder.path() / "QRCodes") {
        fs::create_directories(images);
        fs::create_directories(qrCodes);
    }

    // The date at which the file has the given age.
    Date whenAged(const fs::path& file, double seconds) { return posix.status(file)->modified.addingSeconds(seconds); }

    void sweep(const std::set<std::string>& referencedImages, Date now) {
        ManagedStorageMaintenance::run(faults, images, qrCodes, referencedImages, {}, true, now);
    }

    TemporaryFolder folder;
    fs::path images;
    fs::path qrCodes;
    PosixFileSystem posix;
    PathFaultFileSystem faults{posix};
    ManualClock clock;
};

TEST_F(ManagedStorageTest, AnUnreferencedGeneratedImageGoesWithItsCompanionOnceADayOld) {
    const fs::path image = images / (kHash + ".png");
    const fs::path companion = images / (kHash + ".png.pasteboard");
    writeBytes(image, "png");
    writeBytes(companion, "plist");
    fs::last_write_time(companion, fs::last_write_time(image));
    clock.setNow(whenAged(image, 86'399));

    sweep({}, clock.now());
    EXPECT_TRUE(fs::exists(image));
    EXPECT_TRUE(fs::exists(companion));

    clock.advance(1);
    sweep({}, clock.now());
    EXPECT_FALSE(fs::exists(image));
    EXPECT_FALSE(fs::exists(companion));
}

TEST_F(ManagedStorageTest, TheSweepKeepsWhatItDidNotMakeOrWhatIsStillReferenced) {
    const std::string upper(64, 'A');
    const fs::path referenced = images / (kHash + ".source.tiff");
    const std::vector<fs::path> kept = {images / "photo.png", images / (upper + ".png"), referenced,
                                        images / (kHash + ".source.tiff.pasteboard")};
    for (const fs::path& file : kept) {
        writeBytes(file, "x");
    }
    const fs::path orphanCode = qrCodes / "E621E1F8-C36C-495A-93FC-0C247A3E6E5F.PNG";
    writeBytes(orphanCode, "png");

    ManagedStorageMaintenance::run(faults, images, qrCodes, {referenced.string()}, {}, true,
                                   whenAged(referenced, 10 * 86'400));
    for (const fs::path& file : kept) {
        EXPECT_TRUE(fs::exists(file)) << file;
    }
    EXPECT_FALSE(fs::exists(orphanCode));
}

TEST_F(ManagedStorageTest, ALinkedImagesFolderIsNeitherWrittenNorSwept) {
    const fs::path elsewhere = folder.path() / "elsewhere";
    fs::create_directories(elsewhere);
    const fs::path stale = elsewhere / (kHash + ".png");
    writeBytes(stale, "png");
    fs::permissions(elsewhere, fs::perms::owner_all | fs::perms::group_read);
    fs::remove(images);
    fs::create_directory_symlink(elsewhere, images);

    try {
        ManagedStorageMaintenance::writeImageData(faults, {1, 2, 3}, "x.png", images);
        ADD_FAILURE() << "wrote through a link";
    } catch (const ManagedStorageError& error) {
        EXPECT_EQ(error, ManagedStorageError::unsafeDirectory());
        EXPECT_EQ(error.description(), "受管资源目录不是安全的本地文件夹。");
    }
    sweep({}, whenAged(stale, 10 * 86'400));
    EXPECT_TRUE(fs::exists(stale));
    EXPECT_FALSE(fs::exists(elsewhere / "x.png"));
    EXPECT_EQ(modeOf(elsewhere), 0740u);
}

TEST_F(ManagedStorageTest, WritesOwnerOnlyFilesIntoAFolderItCreates) {
    fs::remove(images);
    const std::string path = ManagedStorageMaintenance::writeImageData(faults, {'p', 'n', 'g'}, "sub/a.png", images);
    EXPECT_EQ(path, (images / "a.png").string());
    EXPECT_EQ(readBytes(path), "png");
    EXPECT_EQ(modeOf(images), 0700u);
    EXPECT_EQ(modeOf(path), 0600u);
}

TEST_F(ManagedStorageTest, AFailedWriteRemovesOnlyAFileItCreated) {
    faults.failOn("setMode", "new.png", EIO);
    EXPECT_THROW(ManagedStorageMaintenance::writeImageData(faults, {1}, "new.png", images), FileSystemError);
    EXPECT_FALSE(fs::exists(images / "new.png"));

    writeBytes(images / "old.png", "old");
    faults.failOn("setMode", "old.png", EIO);
    EXPECT_THROW(ManagedStorageMaintenance::writeImageData(faults, {'n'}, "old.png", images), FileSystemError);
    EXPECT_EQ(readBytes(images / "old.png"), "n");
}

TEST_F(ManagedStorageTest, AReferencedFileOutsideTheFolderKeepsItsMode) {
    const fs::path outside = folder.path() / "outside.png";
    writeBytes(outside, "png");
    fs::permissions(outside, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    fs::create_symlink(outside, images / "link.png");
    writeBytes(images / "inside.png", "png");
    fs::permissions(images / "inside.png", fs::perms::owner_all);

    ManagedStorageMaintenance::run(faults, images, qrCodes,
                                   {(images / "link.png").string(), (images / "inside.png").string()}, {}, false,
                                   clock.now());
    EXPECT_EQ(modeOf(outside), 0604u);
    EXPECT_EQ(modeOf(images / "inside.png"), 0600u);
}

TEST(ManagedStorageNames, GeneratedNamesAreThoseIngestionGives) {
    const std::string hash(64, 'f');
    for (const std::string& name :
         {hash, hash + ".png", hash + ".source.tiff", hash + ".jpg.pasteboard", hash + ".pasteboard"}) {
        EXPECT_TRUE(ManagedStorageMaintenance::isGeneratedImageName(name)) << name;
    }
    for (const std::string& name :
         {std::string(64, 'F') + ".png", hash.substr(1) + ".png", std::string("photo.png"), hash + ".png.png"}) {
        EXPECT_FALSE(ManagedStorageMaintenance::isGeneratedImageName(name)) << name;
    }
    EXPECT_TRUE(ManagedStorageMaintenance::isGeneratedQRCodeName("e621e1f8-c36c-495a-93fc-0c247a3e6e5f.PNG"));
    EXPECT_FALSE(ManagedStorageMaintenance::isGeneratedQRCodeName("E621E1F8-C36C-495A-93FC-0C247A3E6E5F.jpg"));
    EXPECT_FALSE(ManagedStorageMaintenance::isGeneratedQRCodeName("code.png"));
}

} // namespace
} // namespace tavrilune::testing
