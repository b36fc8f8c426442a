#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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

// A window of image records, as a load publishes it.
PersistenceSnapshot windowOfImages(const std::vector<fs::path>& files) {
    PersistenceSnapshot snapshot;
    std::uint64_t n = 0;
    for (const fs::path& file : files) {
        ++n;
        snapshot.records.push_back(testing::recordFixture(uuid(n), ClipboardKind::image, "图片", std::nullopt,
                                                          std::nullopt, file.string(), std::nullopt, std::nullopt,
                                                          std::nullopt, at(-static_cast<double>(n))));
    }
    return snapshot;
}

// The window's image files are measured on a background thread, and the sizes replace
// the cache only once every file of the newest window is measured: a window replaced
// meanwhile, or an image removed while it was measured, leaves nothing behind.
TEST_F(StateManagedStorageTest, ImageSizesAreMeasuredOffTheMainThreadForTheNewestWindow) {
    useJSONBackend();
    const fs::path images = support / "Images";
    const fs::path a = images / "a.png";
    const fs::path b = images / "b.png";
    const fs::path c = images / "c.png";
    writeBytes(a, "12345");
    writeBytes(a.string() + ".pasteboard", "678");
    writeBytes(b, "1234567890");
    writeBytes(c, "xy");

    AppStateTestAccess::publishSnapshot(*state, windowOfImages({a, b, a, images / "gone.png"}));
    EXPECT_TRUE(state->managedImageSizes().empty()) << "nothing was measured on the main thread";
    settle();
    const AppState::ManagedImageSizes first{{a.string(), 8}, {b.string(), 10}};
    EXPECT_EQ(state->managedImageSizes(), first);

    AppStateTestAccess::publishSnapshot(*state, windowOfImages({b}));
    AppStateTestAccess::publishSnapshot(*state, windowOfImages({c, a}));
    EXPECT_EQ(state->managedImageSizes(), first) << "the sizes stay whole while the next are measured";
    // The newest window's files are measured first, then the older window's.
    std::vector<std::function<void()>> jobs = std::move(detached);
    detached.clear();
    std::reverse(jobs.begin(), jobs.end());
    for (const std::function<void()>& job : jobs) {
        job();
    }
    AppStateTestAccess::removeManagedFile(*state, a.string(), images);
    settle();
    EXPECT_EQ(state->managedImageSizes(), (AppState::ManagedImageSizes{{c.string(), 2}}));
}

} // namespace
} // namespace tavrilune::testing
