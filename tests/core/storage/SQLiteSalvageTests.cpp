#include "core/storage/SQLiteSalvage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/storage/PersistentModels.h"
#include "tests/core/storage/StorageTestSupport.h"
#include "tests/support/ClipboardRecordFixture.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;
using testing::RawDatabase;

class SQLiteSalvageTest : public testing::StoreFixture {
protected:
    fs::path damagedPath() const { return folder() / "damaged.sqlite3"; }

    // The store's schema with what another program or a bad disk may leave in it.
    void writeSource(const std::string& extraStatements) {
        {
            auto source = std::make_unique<SQLiteDatabaseStore>(damagedPath(), std::nullopt, std::nullopt, posix_,
                                                                clock_, uuids_);
            source->open();
            PersistentDatabase document;
            for (int n = 1; n <= 2; ++n) {
                const std::string text = "text " + std::to_string(n);
                document.records.emplace_back(
                    testing::recordFixture(*Uuid::fromString("00000000-0000-0000-0000-00000000000" + std::to_string(n)),
                                           ClipboardKind::text, text, text, std::nullopt, std::nullopt, std::nullopt,
                                           std::nullopt, std::nullopt, Date::fromSecondsSince1970(n)));
            }
            source->performMigration(document);
        }
        RawDatabase raw(damagedPath());
        raw.exec(extraStatements);
    }
};

TEST_F(SQLiteSalvageTest, RowsTheStoreCouldNotReadBackStayBehind) {
    // Besides an id that is no UUID, records whose cells disagree as those read past a
    // damaged page do: a date that is no number, a text of another size than its row
    // gives, a text that is not UTF-8.
    writeSource("INSERT INTO clipboard_records(id, kind, preview, content_hash, created_at) "
                "VALUES ('not a uuid', 'text', 'odd', 'h', 3);"
                "INSERT INTO clipboard_records(id, kind, preview, text, content_hash, created_at, text_bytes) "
                "VALUES ('00000000-0000-0000-0000-000000000007', 'text', 'odd', 'abc', 'h7', x'5A5A', 3);"
                "INSERT INTO clipboard_records(id, kind, preview, text, content_hash, created_at, text_bytes) "
                "VALUES ('00000000-0000-0000-0000-000000000008', 'text', 'odd', 'abc', 'h8', 8, 6510615555426900570);"
                "INSERT INTO clipboard_records(id, kind, preview, text, content_hash, created_at, text_bytes) "
                "VALUES ('00000000-0000-0000-0000-000000000009', 'text', 'odd', CAST(x'61FF62' AS TEXT), 'h9', 9, 3);"
                "INSERT INTO clipboard_group_members VALUES ('00000000-0000-0000-0000-0000000000AA', "
                "'00000000-0000-0000-0000-000000000001', 0);"
                "UPDATE settings SET payload = x'7b7b7b';"
                "UPDATE metadata SET value = '41' WHERE key = 'change_count';");
    ASSERT_TRUE(SQLiteSalvage::hasReadableSchema(damagedPath()));

    auto target = makeStore();
    target->open();
    const SQLiteSalvageReport report = SQLiteSalvage::copyReadableRows(damagedPath(), *target);

    EXPECT_EQ(report, (SQLiteSalvageReport{.records = 2, .unrecoverableRecords = 4}));
    EXPECT_EQ(target->fetchUsage().recordCount, 2);
    // The member of a folder that is not there, and settings that do not decode.
    EXPECT_EQ(target->queryRows("SELECT count(*) FROM clipboard_group_members").at(0).int64(0), 0);
    EXPECT_EQ(target->loadSettings(), AppSettings::defaults());
    // The revision goes on from where the damaged file left it.
    EXPECT_EQ(target->currentChangeCount(), 41);
    EXPECT_NO_THROW(target->integrityCheck());
}

TEST_F(SQLiteSalvageTest, IntoAnOlderCopyEachRowTheDamagedFileReadsTakesItsLaterState) {
    writeSource("");
    fs::copy_file(damagedPath(), databasePath());
    auto target = makeStore();
    target->open();
    AppSettings olderSettings = AppSettings::defaults();
    olderSettings.historyLimits.maximumRecordCount = 77;
    target->saveSettings(olderSettings);
    target->execute("INSERT INTO clipboard_records(id, kind, preview, content_hash, created_at) "
                    "VALUES ('00000000-0000-0000-0000-000000000005', 'text', 'only in the copy', 'h5', 5)");
    // Since the copy: record 2 became a favourite, record 1's content was copied again
    // under a new id, record 3 is new, and the settings row went bad.
    RawDatabase(damagedPath())
        .exec("UPDATE clipboard_records SET favorited_at = 50 WHERE id = '00000000-0000-0000-0000-000000000002';"
              "UPDATE clipboard_records SET id = '00000000-0000-0000-0000-000000000004', created_at = 40 "
              "WHERE id = '00000000-0000-0000-0000-000000000001';"
              "INSERT INTO clipboard_records(id, kind, preview, content_hash, created_at) "
              "VALUES ('00000000-0000-0000-0000-000000000003', 'text', 'new', 'h3', 30);"
              "UPDATE settings SET payload = x'7b7b7b';");

    const SQLiteSalvageReport report = SQLiteSalvage::copyReadableRows(damagedPath(), *target);

    EXPECT_EQ(report, (SQLiteSalvageReport{.records = 1, .updatedRows = 2}));
    EXPECT_EQ(
        target->queryRows("SELECT id || ' ' || ifnull(favorited_at, '-') FROM clipboard_records ORDER BY id", {},
                          [](const SQLiteRow& row) { return row.text(0); }),
        (std::vector<std::string>{"00000000-0000-0000-0000-000000000002 50.0", "00000000-0000-0000-0000-000000000003 -",
                                  "00000000-0000-0000-0000-000000000004 -", "00000000-0000-0000-0000-000000000005 -"}));
    EXPECT_EQ(target->loadSettings(), olderSettings);
    EXPECT_NO_THROW(target->integrityCheck());
}

TEST_F(SQLiteSalvageTest, AFileThatIsNoDatabaseHoldsNothingToSalvage) {
    fs::create_directories(folder());
    testing::writeBytes(damagedPath(), std::string(8192, 'Z'));
    EXPECT_FALSE(SQLiteSalvage::hasReadableSchema(damagedPath()));
    EXPECT_FALSE(SQLiteSalvage::hasReadableSchema(folder() / "missing.sqlite3"));
    EXPECT_FALSE(fs::exists(folder() / "missing.sqlite3"));
}

} // namespace
} // namespace tavrilune
