#include "core/clipboard/ClipboardRecordExport.h"

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/support/fake/FaultInjectingFileSystem.h"
#include "core/support/fake/SequentialUuidSource.h"
#include "tests/core/storage/StorageTestSupport.h"
#include "tests/support/ClipboardRecordFixture.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;

const Uuid kRecordId = Uuid::fromString("3F2504E0-4F89-11D3-9A0C-0305E82C3301").value();
const std::string kStem = "Tavrilune-3F2504E0-4F89-11D3-9A0C-0305E82C3301";

class ClipboardRecordExportTest : public ::testing::Test {
protected:
    fs::path destination() const { return folder_.path() / "Downloads" / "saved"; }

    ClipboardRecord record(ClipboardKind kind, std::optional<std::string> text, std::optional<std::string> link,
                           std::optional<std::string> imagePath = std::nullopt) const {
        return testing::recordFixture(kRecordId, kind, "preview", std::move(text), std::move(link),
                                      std::move(imagePath));
    }

    fs::path save(const ClipboardRecord& exported, FileSystem& fileSystem) {
        return ClipboardRecordExport::save(exported, destination(), fileSystem, ids_);
    }
    fs::path save(const ClipboardRecord& exported) { return save(exported, posix_); }

    std::vector<std::string> destinationEntries() { return posix_.listDirectory(destination()); }

    int failureErrno(const ClipboardRecord& exported, FileSystem& fileSystem) {
        try {
            save(exported, fileSystem);
        } catch (const FileSystemError& error) {
            return error.errorNumber();
        }
        ADD_FAILURE() << "the export succeeded";
        return 0;
    }
    int failureErrno(const ClipboardRecord& exported) { return failureErrno(exported, posix_); }

    testing::TemporaryFolder folder_;
    PosixFileSystem posix_;
    SequentialUuidSource ids_;
};

TEST_F(ClipboardRecordExportTest, RepeatedExportsCountUpAndNeverOverwrite) {
    const fs::path image = folder_.path() / "abc.source.png";
    testing::writeBytes(image, "png bytes");
    const ClipboardRecord exported = record(ClipboardKind::image, std::nullopt, std::nullopt, image.string());

    const fs::path first = save(exported);
    EXPECT_EQ(first, destination() / (kStem + ".png"));
    testing::writeBytes(first, "edited by the user");

    EXPECT_EQ(save(exported), destination() / (kStem + "-1.png"));
    EXPECT_EQ(save(exported), destination() / (kStem + "-2.png"));

    EXPECT_EQ(testing::readBytes(first), "edited by the user");
    EXPECT_EQ(testing::readBytes(destination() / (kStem + "-2.png")), "png bytes");
    EXPECT_EQ(testing::modeOf(destination() / (kStem + "-1.png")), 0600);
    EXPECT_EQ(destinationEntries(), (std::vector<std::string>{kStem + "-1.png", kStem + "-2.png", kStem + ".png"}));
}

TEST_F(ClipboardRecordExportTest, TextKindsWriteTheirTextOrElseTheLink) {
    struct Case {
        ClipboardKind kind;
        std::optional<std::string> text;
        std::optional<std::string> link;
        std::string written;
    };
    const std::vector<Case> cases = {
        {ClipboardKind::text, "你好，世界", std::nullopt, "你好，世界"},
        {ClipboardKind::link, "see https://example.org today", "https://example.org", "see https://example.org today"},
        {ClipboardKind::link, std::nullopt, "https://example.org", "https://example.org"},
        {ClipboardKind::file, "/home/a/one.txt\n/home/a/two.txt", std::nullopt, "/home/a/one.txt\n/home/a/two.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        const fs::path written = save(record(c.kind, c.text, c.link));
        EXPECT_EQ(written.extension(), ".txt");
        EXPECT_EQ(testing::readBytes(written), c.written);
        posix_.remove(written);
    }
}

TEST_F(ClipboardRecordExportTest, FailuresLeaveNoFileBehind) {
    const fs::path gone = folder_.path() / "deleted.png";
    EXPECT_EQ(failureErrno(record(ClipboardKind::image, std::nullopt, std::nullopt, gone.string())), ENOENT);
    EXPECT_EQ(failureErrno(record(ClipboardKind::image, std::nullopt, std::nullopt)), ENOENT);
    EXPECT_EQ(failureErrno(record(ClipboardKind::text, std::nullopt, std::nullopt)), ENODATA);
    EXPECT_TRUE(destinationEntries().empty());

    FaultInjectingFileSystem faulty(posix_);
    faulty.failCall("createDirectories", 1, EACCES);
    EXPECT_EQ(failureErrno(record(ClipboardKind::text, "x", std::nullopt), faulty), EACCES);

    faulty.failCall("writeAtomically", 1, ENOSPC);
    EXPECT_EQ(failureErrno(record(ClipboardKind::text, "x", std::nullopt), faulty), ENOSPC);
    EXPECT_TRUE(destinationEntries().empty());
}

TEST_F(ClipboardRecordExportTest, InterruptedExportLeavesOnlyAHiddenTemporaryNameAndCleansIt) {
    FaultInjectingFileSystem faulty(posix_);
    faulty.failCall("moveNoReplace", 1, EIO);
    try {
        save(record(ClipboardKind::text, "x", std::nullopt), faulty);
        FAIL() << "the move failure was not reported";
    } catch (const FileSystemError& error) {
        EXPECT_EQ(error.errorNumber(), EIO);
        EXPECT_EQ(error.path().filename(), ".Tavrilune-00000000-0000-0000-0000-000000000001.tmp");
    }
    EXPECT_TRUE(destinationEntries().empty());
}

} // namespace
} // namespace tavrilune
