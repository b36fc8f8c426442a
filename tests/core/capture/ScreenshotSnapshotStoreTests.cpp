#include "core/capture/ScreenshotSnapshotStore.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavrilune {
namespace {

using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace fs = std::filesystem;

// A 1 × 1 PNG.
std::vector<std::uint8_t> png() {
    return {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
            0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00,
            0x00, 0x00, 0x0b, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x60, 0x00, 0x02, 0x00, 0x00, 0x05, 0x00,
            0x01, 0x7a, 0x5e, 0xab, 0x3f, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
}

ScreenshotSnapshotStoreError::Case failureOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const ScreenshotSnapshotStoreError& error) {
        return error.errorCase();
    }
    throw std::logic_error("no ScreenshotSnapshotStoreError thrown");
}

class SnapshotStoreTest : public ::testing::Test {
protected:
    static fs::path makeRoot() {
        char pattern[] = "/tmp/tavrilune-snapshots-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        return pattern;
    }
    ~SnapshotStoreTest() override { fs::remove_all(root); }

    static void put(const fs::path& path, const std::string& content) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
    static std::string pngText() {
        const std::vector<std::uint8_t> bytes = png();
        return std::string(bytes.begin(), bytes.end());
    }
    static mode_t modeOf(const fs::path& path) {
        struct stat info {};
        ::lstat(path.c_str(), &info);
        return info.st_mode & 07777;
    }

    fs::path root = makeRoot();
    fs::path folder = root / "ScreenshotSnapshots";
    PosixFileSystem files;
    ScreenshotSnapshotStore store{folder, files};
};

TEST_F(SnapshotStoreTest, NamesMustBePNGFilesWithoutAFolder) {
    for (const char* valid : {"a.png", "A.PNG", "screen.Png"}) {
        EXPECT_TRUE(ScreenshotSnapshotStore::isValidFileName(valid)) << valid;
    }
    for (const char* invalid : {"a.jpg", "png", "", "sub/a.png", ".png", "a.png/"}) {
        EXPECT_FALSE(ScreenshotSnapshotStore::isValidFileName(invalid)) << invalid;
    }
    store.setWritesEnabled(true);
    EXPECT_EQ(failureOf([&] { store.write(png(), "sub/a.png"); }), ScreenshotSnapshotStoreError::Case::invalidFileName);
    put(folder / "a.jpg", "x");
    store.remove({"a.jpg"});
    EXPECT_TRUE(fs::exists(folder / "a.jpg"));
}

TEST_F(SnapshotStoreTest, WritingWhileOffFailsWithoutCreatingTheFolderButEncodingIsCheckedFirst) {
    EXPECT_EQ(failureOf([&] { store.write(png(), "a.png"); }), ScreenshotSnapshotStoreError::Case::writesDisabled);
    EXPECT_EQ(failureOf([&] { store.write({1, 2, 3}, "a.png"); }), ScreenshotSnapshotStoreError::Case::encodeFailed);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(ScreenshotSnapshotStoreError(ScreenshotSnapshotStoreError::Case::writesDisabled).description(),
              "整屏快照保存已关闭。");
}

TEST_F(SnapshotStoreTest, WritesOwnerOnlyFilesInAnOwnerOnlyFolderAndReadsThemBack) {
    store.setWritesEnabled(true);
    store.write(png(), "a.png");
    store.write(png(), "a.png");

    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(folder / "a.png"), 0600u);
    EXPECT_EQ(store.image("a.png"), png());
    EXPECT_FALSE(store.image("missing.png"));
    put(folder / "garbage.png", "not an image");
    EXPECT_FALSE(store.image("garbage.png"));

    store.setWritesEnabled(false);
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(SnapshotStoreTest, ReconcilingDeletesWhatIsNotReferencedAndReportsWhatIsUnusable) {
    put(folder / "kept.png", pngText());
    put(folder / "garbage.png", "not an image");
    put(folder / "stray.png", pngText());
    put(folder / "subfolder" / "x.png", pngText());
    put(folder / ".hidden", "x");

    EXPECT_THAT(store.reconcile({"kept.png", "garbage.png", "gone.png", "bad.jpg"}),
                UnorderedElementsAre("garbage.png", "gone.png", "bad.jpg"));
    EXPECT_TRUE(fs::exists(folder / "kept.png"));
    EXPECT_TRUE(fs::exists(folder / "garbage.png"));
    EXPECT_FALSE(fs::exists(folder / "stray.png"));
    EXPECT_FALSE(fs::exists(folder / "subfolder"));
    EXPECT_TRUE(fs::exists(folder / ".hidden"));

    EXPECT_THAT(store.reconcile({}), IsEmpty());
    EXPECT_FALSE(fs::exists(folder / "kept.png"));

    fs::remove_all(folder);
    EXPECT_THAT(store.reconcile({"a.png"}), UnorderedElementsAre("a.png"));
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(SnapshotStoreTest, RemovesTheExistingNamesOfAList) {
    put(folder / "a.png", pngText());
    store.remove({"missing.png", "a.png", "a.png"});
    EXPECT_FALSE(fs::exists(folder / "a.png"));
}

TEST_F(SnapshotStoreTest, AFolderThatIsASymbolicLinkIsNeverUsed) {
    const fs::path target = root / "elsewhere";
    put(target / "a.png", pngText());
    fs::create_directory_symlink(target, folder);
    store.setWritesEnabled(true);

    EXPECT_EQ(failureOf([&] { store.write(png(), "b.png"); }), ScreenshotSnapshotStoreError::Case::unsafeDirectory);
    EXPECT_FALSE(store.image("a.png"));
    store.remove({"a.png"});
    EXPECT_THAT(store.reconcile({}), IsEmpty());
    EXPECT_THAT(store.reconcile({"a.png"}), UnorderedElementsAre("a.png"));
    store.setWritesEnabled(false);

    EXPECT_TRUE(fs::is_symlink(folder));
    EXPECT_TRUE(fs::exists(target / "a.png"));
    EXPECT_FALSE(fs::exists(target / "b.png"));
}

TEST_F(SnapshotStoreTest, CallsFromSeveralThreadsAreSerialised) {
    store.setWritesEnabled(true);
    std::vector<std::future<void>> writers;
    for (int n = 0; n < 4; ++n) {
        writers.push_back(std::async(std::launch::async, [this, n] {
            for (int round = 0; round < 20; ++round) {
                store.write(png(), "shot" + std::to_string(n) + ".png");
                (void)store.reconcile({"shot0.png", "shot1.png", "shot2.png", "shot3.png"});
            }
        }));
    }
    // A lock that is never released would keep the writers waiting for good: the test
    // fails after a generous bound instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (std::future<void>& writer : writers) {
        if (writer.wait_until(deadline) != std::future_status::ready) {
            std::fputs("snapshot store writers still blocked after 60 s\n", stderr);
            std::abort();
        }
        writer.get();
    }
    EXPECT_THAT(store.reconcile({"shot0.png", "shot1.png", "shot2.png", "shot3.png"}), IsEmpty());
}

} // namespace
} // namespace tavrilune
