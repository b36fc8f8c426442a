#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/app/state/AppStateTestSupport.h"

namespace tavrilune::testing {
namespace {

namespace fs = std::filesystem;

struct ManagedPathCase {
    const char* name;
    // Relative to the support folder.
    const char* path;
    bool inside;
};

class StateManagedURLTest : public AppStateFixture, public ::testing::WithParamInterface<ManagedPathCase> {
protected:
    StateManagedURLTest() {
        writeBytes(support / "Images" / "a.png", "image");
        writeBytes(support / "secret.txt", "secret");
        fs::create_symlink(support / "secret.txt", support / "Images" / "out.png");
        fs::create_symlink(support, support / "Images" / "up");
    }
};

TEST_P(StateManagedURLTest, AcceptsOnlyPathsThatResolveInsideTheFolder) {
    const fs::path path = support / GetParam().path;
    for (const std::string& folder : {(support / "Images").string(), (support / "Images").string() + "/"}) {
        SCOPED_TRACE(folder);
        const std::optional<fs::path> url = AppStateTestAccess::managedURL(*state, path.string(), folder);
        EXPECT_EQ(url.has_value(), GetParam().inside);
        if (url) {
            EXPECT_EQ(*url, path.lexically_normal());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, StateManagedURLTest,
                         ::testing::Values(ManagedPathCase{"File", "Images/a.png", true},
                                           ManagedPathCase{"MissingFile", "Images/gone.png", true},
                                           ManagedPathCase{"DotsInside", "Images/./x/../a.png", true},
                                           ManagedPathCase{"DotsOut", "Images/../secret.txt", false},
                                           ManagedPathCase{"LinkToAFileOutside", "Images/out.png", false},
                                           ManagedPathCase{"LinkToAFolderOutside", "Images/up/secret.txt", false},
                                           ManagedPathCase{"TheFolderItself", "Images", false},
                                           ManagedPathCase{"ANeighbourWithTheSamePrefix", "Images2/a.png", false}),
                         [](const auto& info) { return std::string(info.param.name); });

using StateManagedStorageTest = AppStateFixture;

TEST_F(StateManagedStorageTest, AFolderThatIsALinkManagesNothing) {
    writeBytes(support / "Real" / "a.png", "image");
    fs::create_symlink(support / "Real", support / "Images");
    EXPECT_FALSE(AppStateTestAccess::managedURL(*state, (support / "Images" / "a.png").string(), support / "Images"));
}

TEST_F(StateManagedStorageTest, RemovalRefusesPathsOutsideAndIgnoresFilesAlreadyGone) {
    writeBytes(support / "secret.txt", "secret");
    writeBytes(support / "Images" / "a.png", "image");
    writeBytes(support / "Images" / "a.png.pasteboard", "snapshot");

    AppStateTestAccess::removeManagedFile(*state, (support / "Images" / ".." / "secret.txt").string(),
                                          support / "Images");
    EXPECT_EQ(state->persistenceMessage(), "已阻止删除受管目录之外的文件。");
    EXPECT_TRUE(fs::exists(support / "secret.txt"));

    AppStateTestAccess::clearPersistenceMessage(*state);
    AppStateTestAccess::removeManagedFile(*state, (support / "Images" / "a.png").string(), support / "Images");
    AppStateTestAccess::removeManagedFile(*state, (support / "Images" / "a.png").string(), support / "Images");
    EXPECT_FALSE(fs::exists(support / "Images" / "a.png"));
    EXPECT_FALSE(fs::exists(support / "Images" / "a.png.pasteboard"));
    EXPECT_FALSE(state->persistenceMessage());
}

} // namespace
} // namespace tavrilune::testing
