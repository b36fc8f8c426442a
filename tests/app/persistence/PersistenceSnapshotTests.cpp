#include <filesystem>

#include <gtest/gtest.h>

#include "app/persistence/PersistenceSnapshot.h"
#include "tests/app/persistence/PersistenceTestSupport.h"
#include "tests/support/ClipboardRecordFixture.h"

namespace tavrilune::testing {
namespace {

namespace fs = std::filesystem;

class PersistenceSnapshotTest : public ::testing::Test {
protected:
    PersistenceSnapshotTest() : images(folder.path() / "Images") { fs::create_directories(images); }

    TemporaryFolder folder;
    fs::path images;
    PosixFileSystem fileSystem;
};

TEST_F(PersistenceSnapshotTest, UsageCountsEachImageFileOnceAndOnlyTextBytes) {
    writeBytes(images / "a.png", std::string(100, 'x'));
    writeBytes(images / "a.png.pasteboard", std::string(20, 'x'));
    ClipboardRecord chinese = textRecord(3);
    chinese.text = "中文";
    ClipboardRecord link = testing::recordFixture(uuid(4), ClipboardKind::link, "https://example.com", std::nullopt,
                                                  "https://example.com");
    const std::vector<ClipboardRecord> records = {
        imageRecord(1, (images / "a.png").string()),
        imageRecord(2, (images / "." / "a.png").string()),
        chinese,
        link,
        imageRecord(5, (images / "missing.png").string()),
    };

    const HistoryUsage usage = historyUsage(records, fileSystem);
    EXPECT_EQ(usage, (HistoryUsage{5, 6, 120, 3}));
}

TEST_F(PersistenceSnapshotTest, JSONSnapshotListsNewestFirstAndKeepsTiesInDocumentOrder) {
    PersistentDatabase document;
    for (const ClipboardRecord& record : {textRecord(1, 10 * 3600.0), textRecord(2, 12 * 3600.0),
                                          textRecord(3, 11 * 3600.0), textRecord(4, 11 * 3600.0)}) {
        document.records.emplace_back(record);
    }
    document.records[0].kindRawValue = "sticker";
    document.records[0].imagePath = "a.png";
    PersistentQRCodeRecord code;
    code.id = uuid(9);
    code.imagePath = "code.png";
    document.qrCodes.push_back(code);
    AppSettings settings = AppSettings::defaults();
    settings.collageStyle.backgroundImagePath = "paper.png";
    document.settings = PersistentSettings(settings);
    writeBytes(images / "a.png", "1234");

    const PersistenceSnapshot snapshot = jsonSnapshot(document, PersistenceLoadState::loaded(), "message",
                                                      ManagedPaths::ManagedFolders::in(folder.path()), fileSystem);

    std::vector<Uuid> order;
    for (const ClipboardRecord& record : snapshot.records) {
        order.push_back(record.id);
    }
    EXPECT_EQ(order, (std::vector<Uuid>{uuid(2), uuid(3), uuid(4), uuid(1)}));
    EXPECT_EQ(snapshot.records.back().kind, ClipboardKind::text);
    EXPECT_EQ(snapshot.records.back().imagePath, (images / "a.png").string());
    EXPECT_EQ(snapshot.usage, (HistoryUsage{4, 4 * 6, 4, 0}));
    EXPECT_EQ(snapshot.qrCodes.at(0).imagePath, (folder.path() / "QRCodes" / "code.png").string());
    EXPECT_EQ(snapshot.settings.collageStyle.backgroundImagePath, (images / "paper.png").string());
    EXPECT_EQ(snapshot.loadState, PersistenceLoadState::loaded());
    EXPECT_EQ(snapshot.backendMessage, "message");
}

TEST_F(PersistenceSnapshotTest, SQLiteSnapshotKeepsThePageAndTheStoreTotals) {
    SQLiteLoadResult loaded;
    loaded.settings.collageStyle.backgroundImagePath = "/elsewhere/paper.png";
    loaded.historyPage.records = {textRecord(2), imageRecord(1, "a.png")};
    loaded.historyPage.hasMore = true;
    loaded.historyPage.totalCount = 350;
    loaded.qrCodes = {QRCodeRecord{.id = uuid(5), .content = "x", .imagePath = "code.png"}};
    loaded.usage = HistoryUsage{350, 1, 2, 3};

    const PersistenceSnapshot snapshot = sqliteSnapshot(loaded, PersistenceLoadState::recoveredFromBackup(),
                                                        std::nullopt, ManagedPaths::ManagedFolders::in(folder.path()));

    ASSERT_EQ(snapshot.records.size(), 2u);
    EXPECT_EQ(snapshot.records[0], textRecord(2));
    EXPECT_EQ(snapshot.records[1].imagePath, (images / "a.png").string());
    EXPECT_EQ(snapshot.qrCodes.at(0).imagePath, (folder.path() / "QRCodes" / "code.png").string());
    EXPECT_EQ(snapshot.settings.collageStyle.backgroundImagePath, "/elsewhere/paper.png");
    EXPECT_EQ(snapshot.usage, loaded.usage);
    EXPECT_EQ(snapshot.loadState, PersistenceLoadState::recoveredFromBackup());
    EXPECT_FALSE(snapshot.backendMessage);
}

} // namespace
} // namespace tavrilune::testing
