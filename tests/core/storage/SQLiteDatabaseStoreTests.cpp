#include "core/storage/SQLiteDatabaseStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/model/HistoryQuery.h"
#include "core/support/fake/FaultInjectingFileSystem.h"
#include "tests/core/storage/StorageTestSupport.h"

namespace tavrilune {

class SQLiteDatabaseStoreTestAccess {
public:
    static sqlite3* connection(SQLiteDatabaseStore& store) { return store.requireConnection(); }
};

namespace {

namespace fs = std::filesystem;
using testing::RawDatabase;

template <typename Action>
SQLiteDatabaseError storeErrorOf(Action&& action) {
    try {
        action();
    } catch (const SQLiteDatabaseError& error) {
        return error;
    }
    ADD_FAILURE() << "no SQLiteDatabaseError";
    return SQLiteDatabaseError::invalidRow("none");
}

class SQLiteDatabaseStoreTest : public testing::StoreFixture {};

TEST(SQLiteDatabaseErrorTest, DescriptionsArePrefixAndMessage) {
    const struct {
        SQLiteDatabaseError error;
        std::string description;
    } cases[] = {
        {SQLiteDatabaseError::openFailed("m"), "无法打开 SQLite 数据库：m"},
        {SQLiteDatabaseError::sqlFailed("m"), "SQLite 操作失败：m"},
        {SQLiteDatabaseError::invalidRow("m"), "SQLite 数据行无效：m"},
        {SQLiteDatabaseError::recordRejected("m"), "记录未写入：m"},
        {SQLiteDatabaseError::migrationVerificationFailed("m"), "SQLite 迁移校验失败：m"},
        {SQLiteDatabaseError::unsupportedSchema(3), "SQLite 数据库版本 3 不受支持。"},
        {SQLiteDatabaseError::transactionFailed("m"), "SQLite 事务失败：m"},
        {SQLiteDatabaseError::notOpen(), "无法打开 SQLite 数据库：数据库尚未打开"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.description(), c.description);
    }
    EXPECT_EQ(SQLiteDatabaseError::sqlFailed("m", SQLITE_BUSY), SQLiteDatabaseError::sqlFailed("m"));
    EXPECT_NE(SQLiteDatabaseError::sqlFailed("m"), SQLiteDatabaseError::openFailed("m"));
    EXPECT_TRUE(SQLiteDatabaseError::sqlFailed("m", SQLITE_CORRUPT_INDEX).isCorruption());
    EXPECT_TRUE(SQLiteDatabaseError::openFailed("m", SQLITE_NOTADB).isCorruption());
    EXPECT_FALSE(SQLiteDatabaseError::sqlFailed("m", SQLITE_IOERR_READ).isCorruption());
}

TEST_F(SQLiteDatabaseStoreTest, FreshOpenCreatesTheSchemaOwnerOnly) {
    auto store = makeStore();
    ASSERT_FALSE(fs::exists(folder()));
    store->open();
    ASSERT_TRUE(store->isOpen());

    // SQLite keeps each CREATE text without "IF NOT EXISTS" and adds an index for each
    // non-integer primary key.
    std::vector<std::vector<std::string>> expected = {
        {"index", "clipboard_created_idx",
         "CREATE INDEX clipboard_created_idx ON clipboard_records(created_at DESC, id DESC)"},
        {"index", "clipboard_favorite_idx",
         "CREATE INDEX clipboard_favorite_idx ON clipboard_records(favorited_at DESC, id DESC) WHERE favorited_at "
         "IS NOT NULL"},
        {"index", "clipboard_group_members_record_idx",
         "CREATE INDEX clipboard_group_members_record_idx ON clipboard_group_members(record_id)"},
        {"table", "clipboard_group_members",
         "CREATE TABLE clipboard_group_members (group_id TEXT NOT NULL REFERENCES clipboard_groups(id) ON DELETE "
         "CASCADE, record_id TEXT NOT NULL REFERENCES clipboard_records(id) ON DELETE CASCADE, added_at REAL NOT "
         "NULL, PRIMARY KEY (group_id, record_id))"},
        {"table", "clipboard_groups",
         "CREATE TABLE clipboard_groups (id TEXT PRIMARY KEY, name TEXT NOT NULL, color_index INTEGER NOT NULL, "
         "created_at REAL NOT NULL, updated_at REAL NOT NULL)"},
        {"index", "clipboard_hash_idx", "CREATE INDEX clipboard_hash_idx ON clipboard_records(content_hash)"},
        {"index", "clipboard_kind_created_idx",
         "CREATE INDEX clipboard_kind_created_idx ON clipboard_records(kind, created_at DESC, id DESC)"},
        {"table", "clipboard_records",
         "CREATE TABLE clipboard_records (id TEXT PRIMARY KEY, kind TEXT NOT NULL, preview TEXT NOT NULL, text "
         "TEXT, url_string TEXT, image_path TEXT, source_name TEXT, source_bundle TEXT, content_hash TEXT NOT "
         "NULL, created_at REAL NOT NULL, last_used_at REAL, text_bytes INTEGER NOT NULL DEFAULT 0, image_bytes "
         "INTEGER NOT NULL DEFAULT 0, search_text TEXT NOT NULL DEFAULT '', favorited_at REAL)"},
        {"table", "metadata", "CREATE TABLE metadata (key TEXT PRIMARY KEY, value TEXT NOT NULL)"},
        {"table", "qr_codes",
         "CREATE TABLE qr_codes (id TEXT PRIMARY KEY, content TEXT NOT NULL, image_path TEXT NOT NULL, "
         "source_record_id TEXT, created_at REAL NOT NULL)"},
        {"index", "qr_created_idx", "CREATE INDEX qr_created_idx ON qr_codes(created_at DESC, id DESC)"},
        {"index", "sqlite_autoindex_clipboard_group_members_1", "NULL"},
        {"index", "sqlite_autoindex_clipboard_groups_1", "NULL"},
        {"index", "sqlite_autoindex_clipboard_records_1", "NULL"},
        {"index", "sqlite_autoindex_metadata_1", "NULL"},
        {"index", "sqlite_autoindex_qr_codes_1", "NULL"},
        {"index", "sqlite_autoindex_todos_1", "NULL"},
        {"table", "settings",
         "CREATE TABLE settings (id INTEGER PRIMARY KEY CHECK(id = 1), payload BLOB NOT NULL, updated_at REAL NOT "
         "NULL)"},
        {"table", "todos",
         "CREATE TABLE todos (id TEXT PRIMARY KEY, title TEXT NOT NULL, detail TEXT NOT NULL, is_completed INTEGER "
         "NOT NULL, category_path TEXT NOT NULL, external_link TEXT, priority TEXT NOT NULL, due_date REAL, "
         "source_record_id TEXT, created_at REAL NOT NULL)"},
        {"index", "todos_created_idx", "CREATE INDEX todos_created_idx ON todos(created_at DESC, id DESC)"},
    };
    std::vector<std::vector<std::string>> actual;
    for (const SQLiteRow& row : store->queryRows("SELECT type, name, sql FROM sqlite_schema")) {
        actual.push_back({row.text(0), row.text(1), row.isAbsent(2) ? "NULL" : row.text(2)});
    }
    const auto byName = [](const auto& a, const auto& b) { return a[1] < b[1]; };
    std::sort(actual.begin(), actual.end(), byName);
    std::sort(expected.begin(), expected.end(), byName);
    EXPECT_EQ(actual, expected);

    EXPECT_EQ(store->queryRows("PRAGMA user_version").at(0).int64(0), 2);
    EXPECT_EQ(store->currentMetadataValue("change_count"), "0");
    EXPECT_EQ(store->queryRows("PRAGMA journal_mode").at(0).text(0), "wal");
    EXPECT_EQ(store->queryRows("PRAGMA foreign_keys").at(0).int64(0), 1);

    EXPECT_EQ(testing::modeOf(folder()), 0700u);
    for (const char* name : {"database.sqlite3", "database.sqlite3-wal", "database.sqlite3-shm"}) {
        EXPECT_EQ(testing::modeOf(folder() / name), 0600u) << name;
    }
}

TEST_F(SQLiteDatabaseStoreTest, OpenTightensAnExistingFolderAndRefusesAFolderLink) {
    fs::create_directories(folder());
    fs::permissions(folder(), fs::perms::all);
    makeStore()->open();
    EXPECT_EQ(testing::modeOf(folder()), 0700u);

    const fs::path elsewhere = temporary_.path() / "elsewhere";
    fs::create_directories(elsewhere);
    const fs::path link = temporary_.path() / "linked";
    fs::create_directory_symlink(elsewhere, link);
    SQLiteDatabaseStore linked(link / "database.sqlite3", std::nullopt, std::nullopt, posix_, clock_, uuids_);
    try {
        linked.open();
        FAIL() << "opened through a folder link";
    } catch (const FileSystemError& error) {
        EXPECT_EQ(error.errorNumber(), ELOOP);
    }
    EXPECT_FALSE(linked.isOpen());
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST_F(SQLiteDatabaseStoreTest, SecondOpenKeepsTheConnectionAndCounterSurvivesReopen) {
    auto store = makeStore();
    store->open();
    store->execute("CREATE TEMP TABLE marker (x)");
    store->open();
    // A temporary table lives only as long as its connection.
    EXPECT_NO_THROW(store->execute("INSERT INTO marker VALUES (1)"));

    store->execute("UPDATE metadata SET value = '41' WHERE key = 'change_count'");
    store->close();
    store->open();
    EXPECT_EQ(store->currentChangeCount(), 41);
}

TEST_F(SQLiteDatabaseStoreTest, VersionOneDatabaseGainsFavoritesAndKeepsItsRows) {
    fs::create_directories(folder());
    {
        RawDatabase raw(databasePath());
        raw.exec(
            "CREATE TABLE clipboard_records (id TEXT PRIMARY KEY, kind TEXT NOT NULL, preview TEXT NOT NULL, text "
            "TEXT, url_string TEXT, image_path TEXT, source_name TEXT, source_bundle TEXT, content_hash TEXT NOT "
            "NULL, created_at REAL NOT NULL, last_used_at REAL, text_bytes INTEGER NOT NULL DEFAULT 0, image_bytes "
            "INTEGER NOT NULL DEFAULT 0, search_text TEXT NOT NULL DEFAULT '')");
        raw.exec("CREATE TABLE metadata (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
        raw.exec("INSERT INTO metadata VALUES ('change_count', '17')");
        raw.exec("INSERT INTO clipboard_records (id, kind, preview, text, content_hash, created_at) VALUES "
                 "('00000000-0000-0000-0000-000000000001', 'text', 'hi', 'hi', 'h1', 100.5), "
                 "('00000000-0000-0000-0000-000000000002', 'text', 'yo', 'yo', 'h2', 200.25)");
        raw.exec("PRAGMA user_version = 1");
    }

    auto store = makeStore();
    store->open();
    EXPECT_EQ(store->queryRows("PRAGMA user_version").at(0).int64(0), 2);
    EXPECT_EQ(store->currentChangeCount(), 17);
    const auto rows = store->queryRows("SELECT id, text, created_at, favorited_at FROM clipboard_records ORDER BY id");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text(1), "hi");
    EXPECT_EQ(rows[1].date(2), Date::fromSecondsSince1970(200.25));
    EXPECT_TRUE(rows[1].isAbsent(3));

    // At version 2 the column exists, so a second open must not add it again.
    store->close();
    EXPECT_NO_THROW(store->open());
}

TEST_F(SQLiteDatabaseStoreTest, NewerSchemaIsRefusedWithoutTouchingTheFile) {
    fs::create_directories(folder());
    {
        RawDatabase raw(databasePath());
        raw.exec("CREATE TABLE metadata (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
        raw.exec("INSERT INTO metadata VALUES ('change_count', '5')");
        raw.exec("PRAGMA user_version = 3");
    }
    const std::string before = testing::readBytes(databasePath());

    auto store = makeStore();
    const SQLiteDatabaseError error = storeErrorOf([&] { store->open(); });
    EXPECT_EQ(error, SQLiteDatabaseError::unsupportedSchema(3));
    EXPECT_EQ(error.description(), "SQLite 数据库版本 3 不受支持。");
    EXPECT_FALSE(store->isOpen());
    EXPECT_EQ(testing::readBytes(databasePath()), before);
}

TEST_F(SQLiteDatabaseStoreTest, FailedOpenLeavesTheStoreClosedAndRetryable) {
    PosixFileSystem inner;
    FaultInjectingFileSystem faulty(inner);
    auto store = makeStore(faulty);
    // The database file's owner-only mode (the folder's comes first and may fail).
    faulty.failCall("setMode", 2);
    EXPECT_THROW(store->open(), FileSystemError);
    EXPECT_FALSE(store->isOpen());
    EXPECT_EQ(storeErrorOf([&] { store->execute("SELECT 1"); }), SQLiteDatabaseError::notOpen());

    store->open();
    EXPECT_TRUE(store->isOpen());
    EXPECT_EQ(store->currentMetadataValue("change_count"), "0");
}

TEST_F(SQLiteDatabaseStoreTest, ClosedStoreRefusesEveryOperation) {
    auto store = makeStore();
    const std::vector<std::function<void()>> operations = {
        [&] { store->execute("SELECT 1"); },
        [&] { store->queryRows("SELECT 1"); },
        [&] { store->querySingleBlob("SELECT 1"); },
        [&] { store->transaction([] {}); },
        [&] { store->performWrite([] {}); },
        [&] { store->integrityCheck(); },
        [&] { store->makeBackup(); },
    };
    for (const auto& operation : operations) {
        const SQLiteDatabaseError error = storeErrorOf(operation);
        EXPECT_EQ(error, SQLiteDatabaseError::notOpen());
        EXPECT_EQ(error.description(), "无法打开 SQLite 数据库：数据库尚未打开");
    }
    EXPECT_EQ(store->currentChangeCount(), 0);
    EXPECT_EQ(store->metadataInt("change_count"), std::nullopt);
    EXPECT_FALSE(fs::exists(folder()));
}

TEST_F(SQLiteDatabaseStoreTest, FailedTransactionLeavesNoTraceAndMapsForeignErrors) {
    auto store = makeStore();
    store->open();
    const auto insertThenThrow = [&](auto error) {
        return [&store, error] {
            store->transaction([&] {
                store->execute("INSERT INTO metadata VALUES ('trace', 'x')");
                store->recordChange();
                throw error;
            });
        };
    };

    EXPECT_EQ(storeErrorOf(insertThenThrow(std::runtime_error("disk on fire"))),
              SQLiteDatabaseError::transactionFailed("disk on fire"));
    EXPECT_EQ(storeErrorOf(insertThenThrow(SQLiteDatabaseError::recordRejected("too big"))),
              SQLiteDatabaseError::recordRejected("too big"));
    EXPECT_THROW(insertThenThrow(HistoryCleanupError::stalePreview())(), HistoryCleanupError);

    EXPECT_TRUE(store->queryRows("SELECT 1 FROM metadata WHERE key = 'trace'").empty());
    EXPECT_EQ(store->currentChangeCount(), 0);
    // A change counts when recorded, even if its transaction is then rolled back.
    EXPECT_EQ(store->changesSinceBackup(), 3);
    // The connection is usable afterwards: no transaction was left open.
    EXPECT_EQ(store->transaction([&] { return 5; }), 5);
}

TEST_F(SQLiteDatabaseStoreTest, ChangeCounterRisesAcrossStoresWhileBackupCountRestarts) {
    auto store = makeStore();
    store->open();
    store->performWrite([&] {
        store->recordChange();
        store->recordChange();
    });
    EXPECT_EQ(store->currentMetadataValue("change_count"), "2");
    store.reset();

    auto next = makeStore();
    next->open();
    EXPECT_EQ(next->changesSinceBackup(), 0);
    next->performWrite([&] { next->recordChange(); });
    EXPECT_EQ(next->currentChangeCount(), 3);
    EXPECT_EQ(next->changesSinceBackup(), 0); // the first write also made the first backup

    // Unreadable or negative counters read as 0 and restart from there.
    for (const char* stored : {"-4", "many"}) {
        next->execute("UPDATE metadata SET value = ? WHERE key = 'change_count'", {SQLiteBinding::text(stored)});
        EXPECT_EQ(next->currentChangeCount(), 0) << stored;
        next->performWrite([&] { next->recordChange(); });
        EXPECT_EQ(next->currentMetadataValue("change_count"), "1") << stored;
    }
    EXPECT_EQ(storeErrorOf([&] { next->currentMetadataValue("absent"); }),
              SQLiteDatabaseError::invalidRow("empty result"));
}

// Refuses every statement that reads the stored change counter.
int refuseCounterReads(void*, int action, const char* table, const char* column, const char*, const char*) {
    const bool readsCounter = action == SQLITE_READ && table != nullptr && column != nullptr &&
                              std::string_view(table) == "metadata" && std::string_view(column) == "value";
    return readsCounter ? SQLITE_DENY : SQLITE_OK;
}

TEST_F(SQLiteDatabaseStoreTest, ACounterThatCannotBeReadFailsTheWriteInsteadOfRestarting) {
    auto store = makeStore();
    store->open();
    store->performWrite([&] {
        for (int change = 0; change < 5; ++change) {
            store->recordChange();
        }
    });
    sqlite3* connection = SQLiteDatabaseStoreTestAccess::connection(*store);

    sqlite3_set_authorizer(connection, refuseCounterReads, nullptr);
    const SQLiteDatabaseError error = storeErrorOf([&] { store->performWrite([&] { store->recordChange(); }); });
    sqlite3_set_authorizer(connection, nullptr, nullptr);

    EXPECT_EQ(error.errorCase(), SQLiteDatabaseError::Case::sqlFailed);
    EXPECT_EQ(store->currentChangeCount(), 5) << "a revision must never move backwards";
}

TEST_F(SQLiteDatabaseStoreTest, SettingsRowReadErrorIsAnErrorNotAnAbsentRow) {
    auto store = makeStore();
    store->open();
    // A payload long enough to spill into overflow pages at the end of the file.
    std::vector<std::uint8_t> payload(20'000, 'p');
    store->execute("INSERT INTO settings (id, payload, updated_at) VALUES (1, ?, 0)", {SQLiteBinding::blob(payload)});
    const std::int64_t pageSize = store->queryRows("PRAGMA page_size").at(0).int64(0);
    store->close();

    // Break the overflow chain: the next-page pointer of the first overflow page.
    const std::int64_t pages = static_cast<std::int64_t>(fs::file_size(databasePath())) / pageSize;
    const std::int64_t overflowPages = (20'000 + pageSize - 1) / pageSize - 1;
    testing::overwritePage(databasePath(), pages - overflowPages + 1, pageSize, 4, '\xFF');

    store->open();
    const SQLiteDatabaseError error =
        storeErrorOf([&] { store->querySingleBlob("SELECT payload FROM settings WHERE id = 1"); });
    EXPECT_EQ(error.errorCase(), SQLiteDatabaseError::Case::sqlFailed);
    EXPECT_TRUE(error.isCorruption());
}

TEST_F(SQLiteDatabaseStoreTest, StoredPathsUnderTheFolderBecomeBareNames) {
    const fs::path images = folder() / "Images";
    fs::create_directories(images);
    const fs::path outside = temporary_.path() / "outside";
    fs::create_directories(outside);
    testing::writeBytes(outside / "c.png", "c");
    fs::create_symlink(outside / "c.png", images / "escape.png");
    // The folder reached through a link of its own still counts as the folder.
    fs::create_directory_symlink(images, temporary_.path() / "images-link");
    auto store = makeStore();

    const struct {
        std::string path;
        std::string stored;
    } cases[] = {
        {(images / "a.png").string(), "a.png"},
        {"a.png", "a.png"},
        {(images / "sub" / ".." / "d.png").string(), "d.png"},
        {(temporary_.path() / "images-link" / "e.png").string(), "e.png"},
        {(outside / "b.png").string(), (outside / "b.png").string()},
        {(images / "escape.png").string(), (images / "escape.png").string()},
        {"../b.png", "../b.png"},
        {(folder() / "Images2" / "x.png").string(), (folder() / "Images2" / "x.png").string()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(store->normalizeStoredPath(c.path, images), c.stored) << c.path;
    }
    EXPECT_EQ(store->normalizeStoredPath((images / "a.png").string(), std::nullopt), (images / "a.png").string());
}

TEST_F(SQLiteDatabaseStoreTest, FileSizeCountsManagedImagesWithTheirCompanion) {
    const fs::path images = folder() / "Images";
    fs::create_directories(images);
    testing::writeBytes(images / "a.png", std::string(1000, 'i'));
    testing::writeBytes(images / "a.png.pasteboard", std::string(300, 'p'));
    const fs::path outside = temporary_.path() / "b.png";
    testing::writeBytes(outside, std::string(50, 'o'));
    auto store = makeStore();

    EXPECT_EQ(store->fileSize("a.png", images), 1300);
    EXPECT_EQ(store->fileSize((images / "a.png").string(), images), 1300);
    EXPECT_EQ(store->fileSize("missing.png", images), 0);
    EXPECT_EQ(store->fileSize(outside.string(), images), 0);
    EXPECT_EQ(store->fileSize(outside.string(), std::nullopt), 50);
}

} // namespace
} // namespace tavrilune
