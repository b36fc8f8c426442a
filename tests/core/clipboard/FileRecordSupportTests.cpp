#include "core/clipboard/FileRecordSupport.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/support/fake/FaultInjectingFileSystem.h"
#include "tests/core/storage/StorageTestSupport.h"
#include "tests/support/ClipboardRecordFixture.h"

namespace tavrilune {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

ClipboardRecord recordOf(ClipboardKind kind, std::optional<std::string> text) {
    return testing::recordFixture(Uuid{}, kind, "preview", std::move(text));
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

    const ClipboardRecord record =
        recordOf(ClipboardKind::file, directory.string() + "\n" + (folder.path() / "moved.txt").string() + "\n" +
                                          dangling.string() + "\n" + file.string());

    EXPECT_THAT(FileRecordSupport::existingURLs(record), ElementsAre(directory.string(), file.string()));
    EXPECT_THAT(FileRecordSupport::existingURLs(recordOf(ClipboardKind::file, "/nonexistent/a")), IsEmpty());
}

void writeBytes(const std::filesystem::path& path, std::size_t count) {
    std::ofstream(path) << std::string(count, 'x');
}

TEST(FileRecordSupport, SummarisesTheTypesSizeAndMissingPathsOfARecord) {
    testing::TemporaryFolder folder;
    const auto at = [&](const std::string& name) { return (folder.path() / name).string(); };
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf"}) {
        writeBytes(at(name), 1000);
    }
    writeBytes(at("d.png"), 500);
    writeBytes(at("README"), 10);
    writeBytes(at("Makefile"), 10);
    std::filesystem::create_directory(at("one"));
    std::filesystem::create_directory(at("two"));
    std::filesystem::create_symlink(at("d.png"), at("link.png"));
    const FileRecordSupport::TypeDescriber describe = [](const std::string& path) -> std::optional<std::string> {
        if (path.ends_with("Makefile")) {
            return "Makefile 脚本";
        }
        return std::nullopt;
    };

    std::vector<std::string> sixty;
    for (int index = 0; index < 60; ++index) {
        const std::string name = "f" + std::to_string(index) + ".txt";
        if (index != 54) {
            writeBytes(at(name), 1);
        }
        sixty.push_back(at(name));
    }

    using Summary = FileRecordSupport::FileRecordSummary;
    struct Case {
        const char* name;
        std::vector<std::string> paths;
        Summary expected;
    };
    const std::vector<Case> cases = {
        {"three pdfs", {at("a.pdf"), at("b.pdf"), at("c.pdf")}, {"PDF", "3 KB", false, true}},
        {"pdf and png", {at("a.pdf"), at("d.png")}, {"多个项目", "2 KB", false, true}},
        {"folder and file", {at("one"), at("a.pdf")}, {"多个项目", "1 KB", false, true}},
        {"two folders", {at("one"), at("two")}, {"文件夹", std::nullopt, false, true}},
        {"no extension, no description", {at("README")}, {"文件", "10 字节", false, true}},
        {"no extension, described", {at("Makefile")}, {"Makefile 脚本", "10 字节", false, true}},
        {"link counts by its target", {at("link.png")}, {"PNG", "500 字节", false, true}},
        {"55th of 60 missing", sixty, {"TXT", "50 字节", false, true}},
        {"first missing", {at("gone.pdf"), at("a.pdf")}, {"PDF", "1 KB", true, false}},
        {"all missing", {at("gone.pdf")}, {"文件已不存在", std::nullopt, true, false}},
        {"no paths", {}, {"文件已不存在", std::nullopt, true, false}},
    };
    PosixFileSystem files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileRecordSupport::summary(c.paths, files, describe), c.expected);
    }
}

TEST(FileRecordSupport, AnUnreadablePathCountsAsMissing) {
    testing::TemporaryFolder folder;
    const auto file = folder.path() / "a.txt";
    writeBytes(file, 3);
    PosixFileSystem posix;
    FaultInjectingFileSystem files(posix);
    files.failCall("status", 1, EACCES);

    EXPECT_EQ(FileRecordSupport::info(file.string(), files), FileRecordSupport::FileItemInfo{});
    EXPECT_EQ(FileRecordSupport::info(file.string(), files), (FileRecordSupport::FileItemInfo{true, false, 3, {}}));
}

} // namespace
} // namespace tavrilune
