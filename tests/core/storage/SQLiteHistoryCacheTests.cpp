// The store keeps records it has read and the budget's view of every record between
// writes, so that a capture reads neither every stored text nor every row again. Whatever
// writes the history, what it then returns must be what a connection that keeps nothing
// reads.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/storage/SQLiteDatabaseStore.h"
#include "tests/core/storage/RecordStoreTestSupport.h"

namespace tavrilune::testing {
namespace {

class SQLiteHistoryCacheTest : public RecordStoreFixture {
public:
    // For the writes of the table below.
    using RecordStoreFixture::databasePath;
    using RecordStoreFixture::textRecord;
    using RecordStoreFixture::upsert;
    using RecordStoreFixture::uuid;
    Date now() const { return clock_.now(); }
    HistoryCleanupPreview upsertWithin(const ClipboardRecord& record, const ClipboardHistoryLimits& limits) {
        return store_->upsertRecord(record, limits);
    }

protected:
    void SetUp() override {
        RecordStoreFixture::SetUp();
        writeImage("shared.png", 3000);
        writeImage("own.png", 500, 200);
        for (std::uint64_t n = 1; n <= 30; ++n) {
            upsert(textRecord(n, "text " + std::to_string(n) + std::string(n * 700, 'x'), 1000.0 - n));
        }
        upsert(imageRecord(41, "shared.png", 500));
        upsert(imageRecord(42, "shared.png", 400));
        upsert(imageRecord(43, "own.png", 300));
        // What the later reads may take from what was kept.
        (void)store_->fetchHistoryPage(firstPage(HistoryQuery::Kind::all));
        (void)store_->fetchHistoryPage(firstPage(HistoryQuery::Kind::image));
        (void)store_->fetchUsage();
    }

    static HistoryQuery firstPage(HistoryQuery::Kind kind) {
        HistoryQuery query;
        query.kind = kind;
        query.limit = 200;
        return query;
    }

    // Every page, the totals and the folders as the long-lived store returns them must be
    // what a new connection reads.
    void expectReadsOfAFreshConnection() {
        const std::unique_ptr<SQLiteDatabaseStore> fresh = makeRecordStore();
        fresh->open();
        for (const HistoryQuery::Kind kind : {HistoryQuery::Kind::all, HistoryQuery::Kind::text,
                                              HistoryQuery::Kind::image, HistoryQuery::Kind::textAndLink}) {
            for (const bool favoritesOnly : {false, true}) {
                HistoryQuery query = firstPage(kind);
                query.favoritesOnly = favoritesOnly;
                query.limit = 7;
                for (int page = 0; page < 10; ++page) {
                    SCOPED_TRACE(std::string(rawValue(kind)) + (favoritesOnly ? " favourites" : "") + " page " +
                                 std::to_string(page));
                    const HistoryPage expected = fresh->fetchHistoryPage(query);
                    ASSERT_EQ(store_->fetchHistoryPage(query), expected);
                    if (!expected.nextCursor) {
                        break;
                    }
                    query.cursor = expected.nextCursor;
                }
            }
        }
        EXPECT_EQ(store_->fetchUsage(), fresh->fetchUsage());
        EXPECT_EQ(store_->fetchGroups(), fresh->fetchGroups());
    }
};

struct HistoryWrite {
    const char* name;
    std::function<void(SQLiteHistoryCacheTest&, SQLiteDatabaseStore&)> write;
};

void PrintTo(const HistoryWrite& write, std::ostream* out) { *out << write.name; }

class SQLiteHistoryCacheWriteTest : public SQLiteHistoryCacheTest,
                                    public ::testing::WithParamInterface<HistoryWrite> {};

TEST_P(SQLiteHistoryCacheWriteTest, ReadsAfterTheWriteAreThoseOfAFreshConnection) {
    GetParam().write(*this, *store_);
    expectReadsOfAFreshConnection();
    // And once more, now that the reads after the write have been kept.
    upsert(textRecord(99, "one more capture"));
    expectReadsOfAFreshConnection();
}

void changeElsewhere(const std::filesystem::path& database, const std::string& sql) { RawDatabase(database).exec(sql); }

INSTANTIATE_TEST_SUITE_P(
    Writes, SQLiteHistoryCacheWriteTest,
    ::testing::Values(
        HistoryWrite{"NewCapture",
                     [](SQLiteHistoryCacheTest& t, SQLiteDatabaseStore&) { t.upsert(t.textRecord(50, "new")); }},
        HistoryWrite{"CopyOfAStoredText",
                     [](SQLiteHistoryCacheTest& t, SQLiteDatabaseStore&) {
                         ClipboardRecord again = t.textRecord(51, "text 7" + std::string(7 * 700, 'x'));
                         again.sourceApplicationName = "Editor";
                         t.upsert(again);
                     }},
        HistoryWrite{"CaptureIntoAFolder",
                     [](SQLiteHistoryCacheTest& t, SQLiteDatabaseStore& store) {
                         store.createGroup(ClipboardGroup(t.uuid(800), "folder", 1, Date::fromSecondsSince1970(5)),
                                           {t.uuid(3)});
                         t.upsert(t.textRecord(52, "collected"), t.uuid(800));
                     }},
        HistoryWrite{"Use", [](SQLiteHistoryCacheTest& t,
                               SQLiteDatabaseStore& store) { store.updateLastUsed(t.uuid(20), t.now()); }},
        HistoryWrite{"Favourites",
                     [](SQLiteHistoryCacheTest& t, SQLiteDatabaseStore& store) {
                         store.setFavorite(t.uuid(5), Date::fromSecondsSince1970(90));
                         store.setFavorite(t.uuid(41), Date::fromSecondsSince1970(91));
                     }},
        HistoryWrite{"Deletion",
                     [](SQLiteHistoryCacheTest& t, SQLiteDatabaseStore& store) {
                         store.deleteRecord(t.uuid(2));
                         store.deleteRecord(t.uuid(42));
                     }},
        HistoryWrite{"BudgetEviction",
                     [](SQLiteHistoryCacheTest& t, SQLiteDatabaseStore&) {
                         ClipboardHistoryLimits limits = ClipboardHistoryLimits::defaults();
                         limits.maximumRecordCount = 20;
                         (void)t.upsertWithin(t.textRecord(53, "evicting"), limits);
                     }},
        HistoryWrite{"BulkDeletion",
                     [](SQLiteHistoryCacheTest&, SQLiteDatabaseStore& store) {
                         (void)store.deleteRecords(HistoryDeletion{HistoryQuery::Kind::image, false, false});
                     }},
        HistoryWrite{"WriteRolledBack",
                     [](SQLiteHistoryCacheTest& t, SQLiteDatabaseStore& store) {
                         EXPECT_THROW(store.transaction([&] {
                             store.execute("UPDATE clipboard_records SET text = 'undone' WHERE id = ?",
                                           {SQLiteBinding::text(t.uuid(4).uuidString())});
                             throw std::runtime_error("changed its mind");
                         }),
                                      SQLiteDatabaseError);
                     }},
        HistoryWrite{"AnotherConnectionsWrite",
                     [](SQLiteHistoryCacheTest& t, SQLiteDatabaseStore&) {
                         changeElsewhere(t.databasePath(),
                                         "UPDATE clipboard_records SET text = 'changed elsewhere', text_bytes = 17, "
                                         "image_bytes = 9000 WHERE rowid IN (1, 31, 33)");
                     }},
        HistoryWrite{"StatementOfThisConnectionOutsideTheStore",
                     [](SQLiteHistoryCacheTest&, SQLiteDatabaseStore& store) {
                         store.execute("UPDATE clipboard_records SET preview = 'changed here', kind = 'image'");
                     }}),
    [](const ::testing::TestParamInfo<HistoryWrite>& info) { return info.param.name; });

} // namespace
} // namespace tavrilune::testing
