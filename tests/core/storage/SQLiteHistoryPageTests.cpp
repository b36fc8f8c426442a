#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/storage/SQLiteDatabaseStore.h"
#include "core/support/CancellationError.h"
#include "core/support/Json.h"
#include "tests/core/storage/HistoryPageTestSupport.h"
#include "tests/support/ClipboardRecordFixture.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;
using testing::addToFolder;
using ::testing::ElementsAre;
using testing::idsOf;
using testing::insertRecord;
using ::testing::IsEmpty;
using testing::numberedID;
using testing::pageQuery;
using testing::RawDatabase;
using testing::StoredRecord;

template <typename Action>
SQLiteDatabaseError storeError(Action&& action) {
    try {
        action();
    } catch (const SQLiteDatabaseError& error) {
        return error;
    }
    ADD_FAILURE() << "no SQLiteDatabaseError";
    return SQLiteDatabaseError::invalidRow("none");
}

class SQLiteHistoryPageTest : public testing::StoreFixture {
protected:
    void SetUp() override {
        store_ = makeStore();
        store_->open();
    }

    // An image record numbered `number`, made at that second, of `bytes` at `path`.
    void image(std::uint64_t number, std::string path, std::int64_t bytes) {
        StoredRecord record;
        record.id = numberedID(number);
        record.kind = "image";
        record.imagePath = std::move(path);
        record.imageBytes = bytes;
        record.createdAt = static_cast<double>(number);
        insertRecord(*store_, record);
    }

    void insert(std::uint64_t number, double createdAt, std::string kind = "text",
                std::optional<double> favoritedAt = std::nullopt) {
        StoredRecord record;
        record.id = numberedID(number);
        record.kind = std::move(kind);
        record.searchText = "record" + std::to_string(number);
        record.createdAt = createdAt;
        record.favoritedAt = favoritedAt;
        insertRecord(*store_, record);
    }

    // Every page of the query, each requested with the cursor of the one before.
    std::vector<HistoryPage> allPages(HistoryQuery query) {
        std::vector<HistoryPage> pages;
        while (pages.size() < 100) {
            pages.push_back(store_->fetchHistoryPage(query));
            if (!pages.back().nextCursor) {
                break;
            }
            query.cursor = pages.back().nextCursor;
        }
        return pages;
    }

    std::unique_ptr<SQLiteDatabaseStore> store_;
};

TEST_F(SQLiteHistoryPageTest, EmptyDatabaseLoadsDefaultsAndNothingElse) {
    const SQLiteLoadResult result = store_->load(pageQuery(50));
    EXPECT_EQ(result.settings, AppSettings::defaults());
    EXPECT_THAT(result.historyPage.records, IsEmpty());
    EXPECT_FALSE(result.historyPage.hasMore);
    EXPECT_EQ(result.historyPage.totalCount, 0);
    EXPECT_EQ(result.historyPage.query, pageQuery(50));
    EXPECT_FALSE(result.historyPage.nextCursor);
    EXPECT_THAT(result.todos, IsEmpty());
    EXPECT_THAT(result.qrCodes, IsEmpty());
    EXPECT_EQ(result.usage, HistoryUsage{});
    EXPECT_EQ(result.changeCount, 0);

    store_->close();
    EXPECT_EQ(storeError([&] { store_->load(pageQuery(50)); }), SQLiteDatabaseError::notOpen());
}

TEST_F(SQLiteHistoryPageTest, EqualDatesPageOneAtATimeInDescendingIDOrder) {
    for (std::uint64_t number : {3, 1, 5, 2, 4}) {
        insert(number, 1000);
    }
    insert(9, 999); // older: last

    const std::vector<HistoryPage> pages = allPages(pageQuery(1));
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        ASSERT_EQ(pages[i].records.size(), 1u);
        seen.push_back(pages[i].records.front().id.uuidString());
        EXPECT_EQ(pages[i].totalCount, 6);
        EXPECT_EQ(pages[i].hasMore, i + 1 < 6);
        if (pages[i].nextCursor) {
            EXPECT_EQ(pages[i].nextCursor->matchedOffset, static_cast<std::int64_t>(i) + 1);
            EXPECT_EQ(pages[i].nextCursor->recordID, pages[i].records.front().id);
        }
    }
    EXPECT_THAT(seen,
                ElementsAre(numberedID(5), numberedID(4), numberedID(3), numberedID(2), numberedID(1), numberedID(9)));
}

TEST_F(SQLiteHistoryPageTest, OffsetStartsAFirstPageAndCountsIntoTheCursor) {
    for (std::uint64_t number = 1; number <= 5; ++number) {
        insert(number, 100.0 + static_cast<double>(number));
    }
    HistoryQuery query = pageQuery(2);
    query.offset = 1;
    const HistoryPage page = store_->fetchHistoryPage(query);
    EXPECT_THAT(idsOf(page.records), ElementsAre(numberedID(4), numberedID(3)));
    ASSERT_TRUE(page.nextCursor);
    EXPECT_EQ(page.nextCursor->matchedOffset, 3);

    // With a cursor the offset plays no part.
    query.cursor = page.nextCursor;
    const HistoryPage next = store_->fetchHistoryPage(query);
    EXPECT_THAT(idsOf(next.records), ElementsAre(numberedID(2), numberedID(1)));
    EXPECT_FALSE(next.hasMore);
    EXPECT_FALSE(next.nextCursor);
}

TEST_F(SQLiteHistoryPageTest, FavouritesPageByFavouriteDateAndACursorWithoutOneUsesItsCreationDate) {
    insert(1, 10, "text", 500);
    insert(2, 20, "text", 700);
    insert(3, 30, "link", 700);
    insert(4, 40, "image", 600);
    insert(5, 50); // not a favourite

    HistoryQuery query = pageQuery(2);
    query.favoritesOnly = true;
    const HistoryPage first = store_->fetchHistoryPage(query);
    EXPECT_THAT(idsOf(first.records), ElementsAre(numberedID(3), numberedID(2)));
    EXPECT_EQ(first.totalCount, 4);
    ASSERT_TRUE(first.nextCursor);
    EXPECT_EQ(first.nextCursor->favoritedAt, Date::fromSecondsSince1970(700));
    EXPECT_EQ(first.nextCursor->createdAt, Date::fromSecondsSince1970(20));

    query.cursor = first.nextCursor;
    EXPECT_THAT(idsOf(store_->fetchHistoryPage(query).records), ElementsAre(numberedID(4), numberedID(1)));

    // A cursor that carries no favourite date continues from its creation date.
    query.cursor = HistoryCursor{Date::fromSecondsSince1970(600), *Uuid::fromString(numberedID(9)), 2, std::nullopt};
    EXPECT_THAT(idsOf(store_->fetchHistoryPage(query).records), ElementsAre(numberedID(4), numberedID(1)));
    query.cursor->recordID = *Uuid::fromString(numberedID(4));
    EXPECT_THAT(idsOf(store_->fetchHistoryPage(query).records), ElementsAre(numberedID(1)));
    query.kind = HistoryQuery::Kind::textAndLink;
    query.cursor->createdAt = Date::fromSecondsSince1970(800);
    EXPECT_THAT(idsOf(store_->fetchHistoryPage(query).records), ElementsAre(numberedID(3), numberedID(2)));
}

TEST_F(SQLiteHistoryPageTest, FiltersSelectAndCountTheSameRecords) {
    insert(1, 1, "text");
    insert(2, 2, "link");
    insert(3, 3, "image");
    insert(4, 4, "file");
    insert(5, 5, "text");
    insert(6, 6, "link");
    addToFolder(*store_, numberedID(5));
    addToFolder(*store_, numberedID(6), "G");

    const struct {
        HistoryQuery::Kind kind;
        bool excludingFolderMembers;
        std::vector<std::string> ids;
    } cases[] = {
        {HistoryQuery::Kind::all,
         false,
         {numberedID(6), numberedID(5), numberedID(4), numberedID(3), numberedID(2), numberedID(1)}},
        {HistoryQuery::Kind::textAndLink, false, {numberedID(6), numberedID(5), numberedID(2), numberedID(1)}},
        {HistoryQuery::Kind::textAndLink, true, {numberedID(2), numberedID(1)}},
        {HistoryQuery::Kind::image, false, {numberedID(3)}},
        {HistoryQuery::Kind::file, true, {numberedID(4)}},
        {HistoryQuery::Kind::all, true, {numberedID(4), numberedID(3), numberedID(2), numberedID(1)}},
    };
    for (const auto& c : cases) {
        HistoryQuery query = pageQuery(10, " \n\t ");
        query.kind = c.kind;
        query.excludingFolderMembers = c.excludingFolderMembers;
        const HistoryPage page = store_->fetchHistoryPage(query);
        EXPECT_EQ(idsOf(page.records), c.ids) << rawValue(c.kind) << c.excludingFolderMembers;
        EXPECT_EQ(page.totalCount, static_cast<std::int64_t>(c.ids.size())) << rawValue(c.kind);
    }
}

TEST_F(SQLiteHistoryPageTest, TotalCountFollowsChangesFromThisAndOtherConnections) {
    insert(1, 1);
    EXPECT_EQ(store_->fetchHistoryPage(pageQuery(1)).totalCount, 1);
    insert(2, 2);
    EXPECT_EQ(store_->fetchHistoryPage(pageQuery(1)).totalCount, 2);
    {
        RawDatabase other(databasePath());
        other.exec("DELETE FROM clipboard_records WHERE id = '" + numberedID(1) + "'");
    }
    EXPECT_EQ(store_->fetchHistoryPage(pageQuery(1)).totalCount, 1);

    // A count taken inside a transaction that is rolled back is not kept.
    EXPECT_THROW(store_->transaction([&] {
        insert(3, 3);
        EXPECT_EQ(store_->fetchHistoryPage(pageQuery(1)).totalCount, 2);
        throw std::runtime_error("undo");
    }),
                 SQLiteDatabaseError);
    EXPECT_EQ(store_->fetchHistoryPage(pageQuery(1)).totalCount, 1);
}

TEST_F(SQLiteHistoryPageTest, UnknownKindReadsAsTextWhileABadIDFailsThePage) {
    insert(1, 1, "picture");
    insert(2, 2, "Image");
    const HistoryPage page = store_->fetchHistoryPage(pageQuery(10));
    ASSERT_EQ(page.records.size(), 2u);
    EXPECT_EQ(page.records[0].kind, ClipboardKind::text);
    EXPECT_EQ(page.records[1].kind, ClipboardKind::text);

    store_->execute("UPDATE clipboard_records SET id = 'not-a-uuid' WHERE id = ?",
                    {SQLiteBinding::text(numberedID(1))});
    const auto error = storeError([&] { store_->fetchHistoryPage(pageQuery(10)); });
    EXPECT_EQ(error.description(), "SQLite 数据行无效：record");
}

TEST_F(SQLiteHistoryPageTest, RecordColumnsMapToTheRecord) {
    store_->execute(
        "INSERT INTO clipboard_records VALUES ('00000000-0000-0000-0000-00000000000a', 'link', 'p', 't', 'https://u', "
        "'i.png', 'App', 'org.app', 'h', 12.5, 13.25, 99, 98, 'key', 14.75)");
    const std::vector<RecordRow> rows = store_->fetchRecordRows(
        std::string("SELECT ") + std::string(SQLiteRecordRows::recordColumns) + " FROM clipboard_records", {});
    ASSERT_EQ(rows.size(), 1u);
    const ClipboardRecord& record = rows.front().record;
    EXPECT_EQ(record, testing::recordFixture(*Uuid::fromString("00000000-0000-0000-0000-00000000000A"),
                                             ClipboardKind::link, "p", "t", "https://u", "i.png", "App", "org.app", "h",
                                             Date::fromSecondsSince1970(12.5), Date::fromSecondsSince1970(13.25),
                                             Date::fromSecondsSince1970(14.75)));
    EXPECT_EQ(rows.front().searchText, "key");
}

TEST_F(SQLiteHistoryPageTest, RecentRecordsKeepTheLimitWithinOneToSixHundred) {
    store_->transaction([&] {
        for (std::uint64_t number = 1; number <= 601; ++number) {
            insert(number, static_cast<double>(number));
        }
    });
    EXPECT_THAT(idsOf(store_->fetchRecentRecords(HistoryQuery::Kind::all, 0)), ElementsAre(numberedID(601)));
    EXPECT_EQ(store_->fetchRecentRecords(HistoryQuery::Kind::all, 1000).size(), 600u);
    EXPECT_THAT(store_->fetchRecentRecords(HistoryQuery::Kind::image, 5), IsEmpty());
}

TEST_F(SQLiteHistoryPageTest, CancelledPageReadsNothing) {
    insert(1, 1);
    EXPECT_THROW(store_->fetchHistoryPage(pageQuery(5), [] { return true; }), CancellationError);
    EXPECT_THROW(store_->fetchHistoryPage(pageQuery(5, "record"), [] { return true; }), CancellationError);
}

TEST_F(SQLiteHistoryPageTest, NegativeSizesGiveAnEmptyPageRatherThanEverything) {
    insert(1, 1);
    insert(2, 2);
    for (const std::string& text : {std::string(), std::string("record")}) {
        HistoryQuery query = pageQuery(-1, text);
        query.offset = -3;
        const HistoryPage page = store_->fetchHistoryPage(query);
        EXPECT_THAT(page.records, IsEmpty()) << text;
        EXPECT_TRUE(page.hasMore) << text;
        EXPECT_FALSE(page.nextCursor) << text;
        EXPECT_EQ(page.totalCount, 2) << text;
    }
}

// ---------------------------------------------------------------------------------------
// Settings, usage, todos and QR codes

TEST_F(SQLiteHistoryPageTest, SettingsRoundTripAndADamagedPayloadFailsTheLoad) {
    AppSettings settings = AppSettings::defaults();
    settings.isMonitoringPaused = true;
    settings.historyPanelStyle = HistoryPanelStyle::clothesline;
    store_->saveSettings(settings);
    EXPECT_EQ(store_->loadSettings(), settings);
    EXPECT_EQ(store_->load(pageQuery(1)).changeCount, 1);
    EXPECT_EQ(store_->queryRows("SELECT updated_at FROM settings").at(0).date(0), clock_.now());

    store_->execute("UPDATE settings SET payload = CAST('not json' AS BLOB)");
    EXPECT_THROW(store_->load(pageQuery(1)), JsonDecodingError);

    store_->execute("DELETE FROM settings");
    EXPECT_EQ(store_->load(pageQuery(1)).settings, AppSettings::defaults());
}

TEST_F(SQLiteHistoryPageTest, UsageCountsASharedImageOnce) {
    const std::string images = (folder() / "Images").string();
    fs::create_directories(images);
    image(1, "a.png", 100);
    image(2, images + "/a.png", 120); // the same file, stored with its full path
    image(3, "/elsewhere/a.png", 50); // another file of the same name
    image(4, "b.png", -7);            // a size below 0 counts 0
    StoredRecord text;
    text.id = numberedID(5);
    text.textBytes = 11;
    insertRecord(*store_, text);

    EXPECT_EQ(store_->fetchUsage(), (HistoryUsage{5, 11, 170, 4}));

    // A bare name that is a link stands for the file it leads to.
    testing::writeBytes(images + "/c.png", "c");
    fs::create_symlink(images + "/c.png", images + "/link.png");
    image(6, "link.png", 30);
    image(7, "c.png", 40);
    EXPECT_EQ(store_->fetchUsage(), (HistoryUsage{7, 11, 210, 6}));
}

// The totals are kept between reads: each change below must still show in the next.
TEST_F(SQLiteHistoryPageTest, UsageFollowsChangesFromThisAndOtherConnectionsAndLinksInTheImagesFolder) {
    const std::string images = (folder() / "Images").string();
    fs::create_directories(images);
    testing::writeBytes(images + "/c.png", "c");
    testing::writeBytes(images + "/d.png", "d");
    image(1, "c.png", 40);
    image(2, "d.png", 25);
    EXPECT_EQ(store_->fetchUsage(), (HistoryUsage{2, 0, 65, 2}));
    EXPECT_EQ(store_->fetchUsage(), (HistoryUsage{2, 0, 65, 2}));

    image(3, "e.png", 5);
    EXPECT_EQ(store_->fetchUsage(), (HistoryUsage{3, 0, 70, 3}));
    {
        RawDatabase other(databasePath());
        other.exec("DELETE FROM clipboard_records WHERE id = '" + numberedID(3) + "'");
    }
    EXPECT_EQ(store_->fetchUsage(), (HistoryUsage{2, 0, 65, 2}));

    // Nothing stored changes, but d.png now leads to c.png and counts with it.
    fs::remove(images + "/d.png");
    fs::create_symlink(images + "/c.png", images + "/d.png");
    EXPECT_EQ(store_->fetchUsage(), (HistoryUsage{2, 0, 40, 2}));

    // Totals read inside a transaction that is rolled back are not kept.
    EXPECT_THROW(store_->transaction([&] {
        image(4, "f.png", 7);
        EXPECT_EQ(store_->fetchUsage(), (HistoryUsage{3, 0, 47, 3}));
        throw std::runtime_error("undo");
    }),
                 SQLiteDatabaseError);
    EXPECT_EQ(store_->fetchUsage(), (HistoryUsage{2, 0, 40, 2}));
}

TEST_F(SQLiteHistoryPageTest, TodosAndQRCodesComeNewestFirst) {
    store_->execute(
        "INSERT INTO todos VALUES ('00000000-0000-0000-0000-000000000001', 'old', 'd', 1, 'a/b', NULL, 'low', NULL, "
        "'not-a-uuid', 10), ('00000000-0000-0000-0000-000000000002', 'new', '', 0, '', 'https://x', 'high', 30, "
        "'00000000-0000-0000-0000-000000000009', 20)");
    store_->execute("INSERT INTO qr_codes VALUES ('00000000-0000-0000-0000-000000000003', 'c', 'q.png', NULL, 5), "
                    "('00000000-0000-0000-0000-000000000004', 'd', '/x/q.png', 'junk', 6)");
    const SQLiteLoadResult result = store_->load(pageQuery(1));

    ASSERT_EQ(result.todos.size(), 2u);
    const TodoItem& newest = result.todos[0];
    EXPECT_EQ(newest.title, "new");
    EXPECT_FALSE(newest.isCompleted);
    EXPECT_EQ(newest.priority, TodoPriority::high);
    EXPECT_EQ(newest.externalLinkString, "https://x");
    EXPECT_EQ(newest.dueDate, Date::fromSecondsSince1970(30));
    EXPECT_EQ(newest.sourceRecordID, Uuid::fromString(numberedID(9)));
    EXPECT_TRUE(result.todos[1].isCompleted);
    EXPECT_EQ(result.todos[1].categoryPath, "a/b");
    EXPECT_FALSE(result.todos[1].sourceRecordID);
    EXPECT_FALSE(result.todos[1].dueDate);

    ASSERT_EQ(result.qrCodes.size(), 2u);
    EXPECT_EQ(result.qrCodes[0].imagePath, "/x/q.png");
    EXPECT_FALSE(result.qrCodes[0].sourceRecordID);
    EXPECT_EQ(result.qrCodes[1].content, "c");

    store_->execute("UPDATE todos SET priority = 'urgent' WHERE title = 'old'");
    EXPECT_EQ(storeError([&] { store_->load(pageQuery(1)); }).description(), "SQLite 数据行无效：todo");
    store_->execute("DELETE FROM todos");
    store_->execute("UPDATE qr_codes SET id = 'x' WHERE content = 'c'");
    EXPECT_EQ(storeError([&] { store_->load(pageQuery(1)); }).description(), "SQLite 数据行无效：qr");
}

// ---------------------------------------------------------------------------------------
// Search pages

class SQLiteSearchPageTest : public SQLiteHistoryPageTest {
protected:
    void insertKey(std::uint64_t number, std::string searchText, double createdAt,
                   std::optional<std::string> sourceName = std::nullopt,
                   std::optional<double> favoritedAt = std::nullopt) {
        StoredRecord record;
        record.id = numberedID(number);
        record.searchText = std::move(searchText);
        record.createdAt = createdAt;
        record.sourceName = std::move(sourceName);
        record.favoritedAt = favoritedAt;
        insertRecord(*store_, record);
    }

    std::vector<std::string> search(const std::string& text, std::int64_t limit = 10) {
        return idsOf(store_->fetchHistoryPage(pageQuery(limit, text)).records);
    }
};

TEST_F(SQLiteSearchPageTest, ExactThenContainingThenScatteredMatches) {
    insertKey(1, "abc", 1);
    insertKey(2, "xabcx", 2);
    insertKey(3, "axbxc", 3);
    insertKey(4, "cba", 4);
    EXPECT_THAT(search("abc"), ElementsAre(numberedID(1), numberedID(2), numberedID(3)));
    // Case and spaces of the query are folded away; the search keys are stored folded.
    insertKey(5, "ab", 5);
    insertKey(6, "axxb", 6);
    EXPECT_THAT(search(" A b"), ElementsAre(numberedID(5), numberedID(2), numberedID(1), numberedID(6), numberedID(3)));
}

TEST_F(SQLiteSearchPageTest, SourceOnlyMatchesComeLastAndCountOnce) {
    insertKey(1, "zzz", 1, "Editor");  // found by its source only, though oldest of the text
    insertKey(2, "edit", 2, "Editor"); // found by text; its source does not count twice
    insertKey(3, "qqq", 3, "Terminal");
    insertKey(4, "e-d-i-t", 4);
    insertKey(5, "a-b", 5, "a-b"); // "ab" is a subsequence of the key, not a run of the name
    const HistoryPage page = store_->fetchHistoryPage(pageQuery(10, "Edit"));
    EXPECT_THAT(idsOf(page.records), ElementsAre(numberedID(2), numberedID(4), numberedID(1)));
    EXPECT_EQ(page.totalCount, 3);

    insertKey(6, "nothing", 6, "a-b");
    EXPECT_THAT(search("ab"), ElementsAre(numberedID(5)));
}

TEST_F(SQLiteSearchPageTest, PagesContinueByMatchPosition) {
    for (std::uint64_t number = 1; number <= 5; ++number) {
        insertKey(number, "match" + std::to_string(number), static_cast<double>(number));
        insertKey(number + 10, "other", static_cast<double>(number));
    }
    HistoryQuery query = pageQuery(2, "match");
    std::vector<std::vector<std::string>> pages;
    std::vector<std::int64_t> offsets;
    for (int guard = 0; guard < 5; ++guard) {
        const HistoryPage page = store_->fetchHistoryPage(query);
        EXPECT_EQ(page.totalCount, 5);
        pages.push_back(idsOf(page.records));
        if (!page.nextCursor) {
            EXPECT_FALSE(page.hasMore);
            break;
        }
        EXPECT_TRUE(page.hasMore);
        offsets.push_back(page.nextCursor->matchedOffset);
        EXPECT_EQ(page.nextCursor->recordID, page.records.back().id);
        query.cursor = page.nextCursor;
    }
    EXPECT_THAT(pages, ElementsAre(ElementsAre(numberedID(5), numberedID(4)), ElementsAre(numberedID(3), numberedID(2)),
                                   ElementsAre(numberedID(1))));
    EXPECT_THAT(offsets, ElementsAre(2, 4));
}

TEST_F(SQLiteSearchPageTest, RecordGoneBeforeTheFetchIsLeftOutAndNotCounted) {
    for (std::uint64_t number = 1; number <= 4; ++number) {
        insertKey(number, "match", static_cast<double>(number));
    }
    // The test is asked before the page starts and again while or after the scan runs,
    // which is when another connection deletes the newest match.
    int calls = 0;
    const HistoryPage page = store_->fetchHistoryPage(pageQuery(2, "match"), [&] {
        if (++calls == 2) {
            RawDatabase(databasePath()).exec("DELETE FROM clipboard_records WHERE id = '" + numberedID(4) + "'");
        }
        return false;
    });
    EXPECT_THAT(idsOf(page.records), ElementsAre(numberedID(3)));
    EXPECT_TRUE(page.hasMore);
    ASSERT_TRUE(page.nextCursor);
    EXPECT_EQ(page.nextCursor->matchedOffset, 1);
}

TEST_F(SQLiteSearchPageTest, PatternCharactersAreOrdinary) {
    insertKey(1, "100%", 1);
    insertKey(2, "1000", 2);
    insertKey(3, "a_b", 3);
    insertKey(4, "axb", 4);
    EXPECT_THAT(search("100%"), ElementsAre(numberedID(1)));
    EXPECT_THAT(search("a_b"), ElementsAre(numberedID(3)));
}

TEST_F(SQLiteSearchPageTest, FavouritesRankByFavouriteDateAndFolderMembersCanBeLeftOut) {
    insertKey(1, "note", 3, std::nullopt, 10);
    insertKey(2, "note", 2, std::nullopt, 30);
    insertKey(3, "note", 1, std::nullopt, 20);
    insertKey(4, "note", 4);
    addToFolder(*store_, numberedID(2));
    HistoryQuery query = pageQuery(10, "note");
    query.favoritesOnly = true;
    EXPECT_THAT(idsOf(store_->fetchHistoryPage(query).records),
                ElementsAre(numberedID(2), numberedID(3), numberedID(1)));
    query.excludingFolderMembers = true;
    const HistoryPage page = store_->fetchHistoryPage(query);
    EXPECT_THAT(idsOf(page.records), ElementsAre(numberedID(3), numberedID(1)));
    EXPECT_EQ(page.totalCount, 2);
}

TEST_F(SQLiteSearchPageTest, CancellationDuringTheScanStopsTheSearch) {
    store_->transaction([&] {
        for (std::uint64_t number = 1; number <= 200; ++number) {
            insertKey(number, "text" + std::to_string(number), static_cast<double>(number));
        }
    });
    int calls = 0;
    EXPECT_THROW(store_->fetchHistoryPage(pageQuery(10, "text"), [&] { return ++calls > 1; }), CancellationError);
    // The store is usable afterwards: nothing is left interrupting its statements.
    EXPECT_EQ(store_->fetchHistoryPage(pageQuery(10, "text")).totalCount, 200);
}

// ---------------------------------------------------------------------------------------
// Backups

TEST_F(SQLiteHistoryPageTest, BackupWithoutTheStoresTablesIsReplaced) {
    const fs::path backup = folder() / "database.sqlite3.bak";
    insert(1, 1);
    const auto prepare = [&](const std::string& kind) {
        fs::remove(backup);
        if (kind == "empty file") {
            testing::writeBytes(backup, "");
        } else if (kind == "no tables") {
            RawDatabase(backup).exec("PRAGMA user_version = 2");
        } else {
            RawDatabase(backup).exec("CREATE TABLE metadata (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
        }
    };
    for (const std::string kind : {"empty file", "no tables", "some tables"}) {
        prepare(kind);
        clock_.advance(1);
        store_->ensureBackupIfNeeded();
        EXPECT_EQ(store_->lastBackupDate(), clock_.now()) << kind;
        EXPECT_EQ(RawDatabase(backup).value("SELECT COUNT(*) FROM clipboard_records"), "1") << kind;
    }
}

} // namespace
} // namespace tavrilune
