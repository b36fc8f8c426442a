#include <filesystem>

#include <gtest/gtest.h>

#include "app/persistence/ManagedPaths.h"
#include "tests/app/persistence/PersistenceTestSupport.h"

namespace tavrilune::testing {
namespace {

namespace fs = std::filesystem;

class ManagedPathsTest : public ::testing::Test {
protected:
    ManagedPathsTest() : images(folder.path() / "Images") { fs::create_directories(images / "sub"); }

    TemporaryFolder folder;
    fs::path images;
    PosixFileSystem fileSystem;
};

TEST_F(ManagedPathsTest, StoredFormKeepsOnlyTheNameOfFilesInsideTheFolder) {
    fs::create_directories(folder.path() / "elsewhere");
    fs::create_directory_symlink(folder.path() / "elsewhere", images / "link");
    const struct {
        std::string input;
        std::string stored;
    } cases[] = {
        {(images / "ab.png").string(), "ab.png"},
        {(images / "sub" / "ab.png").string(), "ab.png"},
        {(images / "." / "ab.png").string(), "ab.png"},
        {"ab.png", "ab.png"},
        {(folder.path() / "x.png").string(), (folder.path() / "x.png").string()},
        {"../x.png", "../x.png"},
        {images.string(), images.string()},
        // A link out of the folder leads outside it, whatever its spelling.
        {(images / "link" / "y.png").string(), (images / "link" / "y.png").string()},
        {"~/Pictures/z.png", "~/Pictures/z.png"},
    };
    for (const auto& example : cases) {
        EXPECT_EQ(ManagedPaths::normalizeManagedPath(fileSystem, example.input, images), example.stored)
            << example.input;
    }
}

TEST_F(ManagedPathsTest, AbsoluteFormJoinsOnlyRelativePaths) {
    EXPECT_EQ(ManagedPaths::resolveManagedPath("ab.png", images), (images / "ab.png").string());
    EXPECT_EQ(ManagedPaths::resolveManagedPath("/elsewhere/x.png", images), "/elsewhere/x.png");
    EXPECT_EQ(ManagedPaths::resolveManagedPath("~/x.png", images), "~/x.png");
}

TEST_F(ManagedPathsTest, EvictedImagesGoUnlessSharedOrOutsideTheFolder) {
    const fs::path gone = images / "gone.png";
    const fs::path shared = images / "shared.png";
    const fs::path outside = folder.path() / "outside.png";
    for (const fs::path& path : {gone, shared, outside}) {
        writeBytes(path, "png");
    }
    writeBytes(fs::path(gone.string() + ".pasteboard"), "snapshot");

    const std::vector<ClipboardRecord> evicted = {
        imageRecord(1, gone.string()),    imageRecord(2, (images / "." / "shared.png").string()),
        imageRecord(3, outside.string()), imageRecord(4, (images / "missing.png").string()),
        imageRecord(5, gone.string()),
    };
    const std::vector<ClipboardRecord> remaining = {imageRecord(6, shared.string()), textRecord(7)};
    ManagedPaths::removeEvictedManagedImages(fileSystem, images, evicted, remaining);

    EXPECT_FALSE(fs::exists(gone));
    EXPECT_FALSE(fs::exists(gone.string() + ".pasteboard"));
    EXPECT_TRUE(fs::exists(shared));
    EXPECT_TRUE(fs::exists(outside));
}

} // namespace
} // namespace tavrilune::testing
