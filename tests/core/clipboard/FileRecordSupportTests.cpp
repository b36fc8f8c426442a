#include "core/clipboard/FileRecordSupport.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/core/storage/StorageTestSupport.h"

namespace tavrilune {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

ClipboardRecord recordOf(ClipboardKind kind, std::optional<std::string> text) {
    return ClipboardRecord::fixture(Uuid{}, kind, "preview", std::move(text));
}

TEST(ClipboardRecordFilePaths, SplitsAFileRecordsTextAtLineFeedsOnly) {
    struct Case {
        const char* name;
        ClipboardRecord record;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"two paths", recordOf(ClipboardKind::file, "/a/b.txt\n/c d/e"), {"/a/b.txt", "/c d/e"}},
        {"empty pieces dropped", recordOf(ClipboardKind::file, "\n/a\n\n/b\n"), {"/a", "/b"}},
        {"carriage return kept", recordOf(ClipboardKind::file, "/a\r\n/b"), {"/a\r", "/b"}},
        {"no text", recordOf(ClipboardKind::file, std::nullopt), {}},
        {"text record", recordOf(ClipboardKind::text, "/a\n/b"), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.record.filePaths(), c.expected) << c.name;
    }
}

TEST(FileRecordSupport, KeepsOnlyPathsThatStillExistInStoredOrder) {
    testing::TemporaryFolder folder;
    const auto file = folder.path() / "kept.txt";
    const auto directory = folder.path() / "folder";
    const auto dangling = folder.path() / "dangling";
    std::ofstream(file) << "x";
    std::filesystem::create_directory(directory);
    std::filesystem::create_symlink(folder.path() / "missing-target", dangling);

    const ClipboardRecord record = recordOf(
        ClipboardKind::file,
        directory.string() + "\n" + (folder.path() / "moved.txt").string() + "\n" + dangling.string() + "\n" +
            file.string());

    EXPECT_THAT(FileRecordSupport::existingURLs(record), ElementsAre(directory.string(), file.string()));
    EXPECT_THAT(FileRecordSupport::existingURLs(recordOf(ClipboardKind::file, "/nonexistent/a")), IsEmpty());
}

} // namespace
} // namespace tavrilune
