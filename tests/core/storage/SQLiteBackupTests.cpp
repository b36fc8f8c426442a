#include "core/storage/SQLiteDatabaseStore.h"

#include <sys/stat.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/support/fake/FaultInjectingFileSystem.h"
#include "tests/core/storage/StorageTestSupport.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::RawDatabase;
using ::testing::StartsWith;

class SQLiteBackupTest : public testing::StoreFixture {
protected:
    fs::path backupPath() const { return folder() / "database.sqlite3.bak"; }

    // The change counter stored in the backup file.
    std::string backupChangeCount() {
        RawDatabase raw(backupPath());
        return raw.value("SELECT value FROM metadata WHERE key = 'change_count'");
    }

    static void write(SQLiteDatabaseStore& store, int changes = 1) {
        store.performWrite([&] {
            for (int i = 0; i < changes; ++i) {
                store.recordChange();
            }
        });
    }

    // Entries left beside the database other than the database, its side files and
    // the backup.
    std::vector<std::string> strayEntries() {
        std::vector<std::string> stray;
        for (const std::string& name : folderEntries()) {
            if (name != "database.sqlite3" && name != "database.sqlite3-wal" && name != "database.sqlite3-shm" &&
                name != "database.sqlite3.bak") {
                stray.push_back(name);
            }
        }
        return stray;
    }

    template <typename T, typename Action>
    static T errorOf(Action&& action) {
        try {
            action();
        } catch (const T& error) {
            return error;
        }
        throw std::runtime_error("expected error not thrown");
    }

    // A store whose database holds a table spread over many pages, one of whose leaf
    // pages is then overwritten with garbage while the store is closed.
    void buildDamagedDatabase() {
        auto store = makeStore();
        store->open();
        store->execute("CREATE TABLE filler (n INTEGER, body TEXT)");
        store->transaction([&] {
            for (int i = 0; i < 300; ++i) {
                store->execute("INSERT INTO filler VALUES (?, ?)",
                               {SQLiteBinding::int64(i), SQLiteBinding::text(std::string(200, 'a' + i % 26))});
            }
        });
        const std::int64_t pageSize = store->queryRows("PRAGMA page_size").at(0).int64(0);
        ASSERT_GT(store->queryRows("SELECT count(*) FROM dbstat WHERE name = 'filler'").at(0).int64(0), 3);
        store->close();
        // The last page written is a leaf of the table, never its root.
        const std::int64_t pages = static_cast<std::int64_t>(fs::file_size(databasePath())) / pageSize;
        testing::overwritePage(databasePath(), pages, pageSize, 16, '\x7F');
    }
};

TEST_F(SQLiteBackupTest, FirstWriteMakesAnOwnerOnlyStandaloneBackupHoldingIt) {
    auto store = makeStore();
    store->open();
    store->performWrite([&] {
        store->execute("INSERT INTO metadata VALUES ('probe', 'written')");
        store->recordChange();
    });

    ASSERT_TRUE(fs::exists(backupPath()));
    EXPECT_EQ(testing::modeOf(backupPath()), 0600u);
    EXPECT_THAT(strayEntries(), ::testing::IsEmpty());
    // The copy holds what was still only in the write-ahead log.
    RawDatabase raw(backupPath());
    EXPECT_EQ(raw.value("SELECT value FROM metadata WHERE key = 'probe'"), "written");
    EXPECT_EQ(raw.value("SELECT value FROM metadata WHERE key = 'change_count'"), "1");
    EXPECT_EQ(store->changesSinceBackup(), 0);
    EXPECT_EQ(store->lastBackupDate(), clock_.now());
    EXPECT_EQ(store->lastBackupError(), nullptr);
}

TEST_F(SQLiteBackupTest, EnsureBackupMakesTheFirstBackupOwnerOnly) {
    auto store = makeStore();
    store->open();
    store->ensureBackupIfNeeded();
    EXPECT_EQ(testing::modeOf(backupPath()), 0600u);
    EXPECT_EQ(backupChangeCount(), "0");
    EXPECT_THAT(strayEntries(), ::testing::IsEmpty());
}

TEST_F(SQLiteBackupTest, BackupFollowsTheFiveHundredthChange) {
    auto store = makeStore();
    store->open();
    store->ensureBackupIfNeeded();

    write(*store, 499);
    EXPECT_EQ(store->changesSinceBackup(), 499);
    EXPECT_EQ(backupChangeCount(), "0");

    write(*store);
    EXPECT_EQ(store->changesSinceBackup(), 0);
    EXPECT_EQ(backupChangeCount(), "500");
}

TEST_F(SQLiteBackupTest, BackupFollowsTheFirstWriteADayAfterTheLast) {
    auto store = makeStore();
    store->open();
    store->ensureBackupIfNeeded();

    clock_.advance(86'399);
    write(*store);
    EXPECT_EQ(backupChangeCount(), "0");

    clock_.advance(1);
    write(*store);
    EXPECT_EQ(backupChangeCount(), "2");
    EXPECT_EQ(store->lastBackupDate(), clock_.now());
}

TEST_F(SQLiteBackupTest, RecentSoundBackupIsAdoptedAndAnOlderOneReplaced) {
    {
        auto first = makeStore();
        first->open();
        first->ensureBackupIfNeeded();
    }
    const Date made = posix_.status(backupPath())->modified;

    const struct {
        double age;
        bool adopted;
    } cases[] = {{86'399, true}, {86'400, false}};
    for (const auto& c : cases) {
        struct stat before {};
        ASSERT_EQ(::stat(backupPath().c_str(), &before), 0);
        clock_.setNow(made.addingSeconds(c.age));

        auto store = makeStore();
        store->open();
        // Changes before the check do not survive an adoption.
        store->transaction([&] {
            store->recordChange();
            store->recordChange();
        });
        store->ensureBackupIfNeeded();

        struct stat after {};
        ASSERT_EQ(::stat(backupPath().c_str(), &after), 0);
        EXPECT_EQ(after.st_ino == before.st_ino, c.adopted) << c.age;
        EXPECT_EQ(store->changesSinceBackup(), 0);
        EXPECT_EQ(store->lastBackupDate(), c.adopted ? made : clock_.now()) << c.age;
        EXPECT_THAT(strayEntries(), ::testing::IsEmpty());
    }
}

TEST_F(SQLiteBackupTest, FutureDatedBackupDoesNotHoldOffTheDailyBackup) {
    {
        auto first = makeStore();
        first->open();
        first->ensureBackupIfNeeded();
    }
    const Date made = posix_.status(backupPath())->modified;
    // The clock was set back after the backup was made.
    clock_.setNow(made.addingSeconds(-10'000));

    auto store = makeStore();
    store->open();
    store->ensureBackupIfNeeded();
    EXPECT_EQ(store->lastBackupDate(), clock_.now());

    clock_.advance(86'400);
    write(*store);
    EXPECT_EQ(store->lastBackupDate(), clock_.now());
    EXPECT_EQ(backupChangeCount(), "1");
}

TEST_F(SQLiteBackupTest, UnusableBackupIsReplacedAndItsScratchCopyRemoved) {
    fs::create_directories(folder());
    for (const std::string contents : {"not a database at all", "SQLite format 3"}) {
        testing::writeBytes(backupPath(), contents);
        auto store = makeStore();
        store->open();
        store->ensureBackupIfNeeded();
        EXPECT_EQ(store->lastBackupDate(), clock_.now());
        EXPECT_EQ(backupChangeCount(), "0");
        EXPECT_THAT(strayEntries(), ::testing::IsEmpty());
        clock_.advance(1);
    }

    // A backup from a newer schema.
    fs::remove(backupPath());
    {
        RawDatabase raw(backupPath());
        raw.exec("PRAGMA user_version = 3");
        raw.exec("CREATE TABLE metadata (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
    }
    auto store = makeStore();
    store->open();
    store->ensureBackupIfNeeded();
    EXPECT_EQ(store->lastBackupDate(), clock_.now());
    EXPECT_THAT(strayEntries(), ::testing::IsEmpty());
    RawDatabase raw(backupPath());
    EXPECT_EQ(raw.value("PRAGMA user_version"), "2");
}

TEST_F(SQLiteBackupTest, DamagedBackupIsReplaced) {
    buildDamagedDatabase();
    fs::rename(databasePath(), backupPath());

    auto store = makeStore();
    store->open();
    store->ensureBackupIfNeeded();
    EXPECT_EQ(store->lastBackupDate(), clock_.now());
    EXPECT_THAT(strayEntries(), ::testing::IsEmpty());
    RawDatabase raw(backupPath());
    EXPECT_EQ(raw.value("PRAGMA integrity_check"), "ok");
}

TEST_F(SQLiteBackupTest, FailedFinalMoveBringsThePreviousBackupBack) {
    PosixFileSystem inner;
    FaultInjectingFileSystem faulty(inner);
    auto store = makeStore(faulty);
    store->open();
    store->ensureBackupIfNeeded();
    const Date firstBackup = store->lastBackupDate();
    const std::string previous = testing::readBytes(backupPath());
    write(*store, 7);

    // The first move sets the previous backup aside, the second would move the new copy in.
    faulty.failCall("moveNoReplace", 2);
    EXPECT_THROW(store->makeBackup(), FileSystemError);

    EXPECT_EQ(testing::readBytes(backupPath()), previous);
    EXPECT_THAT(strayEntries(), ::testing::IsEmpty());
    EXPECT_EQ(store->changesSinceBackup(), 7);
    EXPECT_EQ(store->lastBackupDate(), firstBackup);
}

TEST_F(SQLiteBackupTest, FailedCopyLeavesThePreviousBackupInPlace) {
    PosixFileSystem inner;
    FaultInjectingFileSystem faulty(inner);
    auto store = makeStore(faulty);
    store->open();
    store->ensureBackupIfNeeded();
    const std::string previous = testing::readBytes(backupPath());
    write(*store);

    for (const char* operation : {"createExclusive", "setMode"}) {
        faulty.failCall(operation, 1);
        EXPECT_THROW(store->makeBackup(), FileSystemError) << operation;
        EXPECT_EQ(testing::readBytes(backupPath()), previous);
        EXPECT_THAT(strayEntries(), ::testing::IsEmpty());
    }
}

TEST_F(SQLiteBackupTest, CommittedWriteSucceedsWhenItsBackupFailsAndTheNextWriteRetries) {
    PosixFileSystem inner;
    FaultInjectingFileSystem faulty(inner);
    auto store = makeStore(faulty);
    store->open();
    store->ensureBackupIfNeeded();
    clock_.advance(86'400);

    faulty.failCall("createExclusive", 1, ENOSPC);
    EXPECT_NO_THROW(store->performWrite([&] {
        store->execute("INSERT INTO metadata VALUES ('probe', 'kept')");
        store->recordChange();
    }));
    EXPECT_EQ(store->currentMetadataValue("probe"), "kept");
    ASSERT_NE(store->lastBackupError(), nullptr);
    const auto failure = errorOf<FileSystemError>([&] { std::rethrow_exception(store->lastBackupError()); });
    EXPECT_EQ(failure.errorNumber(), ENOSPC);
    EXPECT_EQ(store->changesSinceBackup(), 1);
    EXPECT_EQ(backupChangeCount(), "0");

    write(*store);
    EXPECT_EQ(store->lastBackupError(), nullptr);
    EXPECT_EQ(store->changesSinceBackup(), 0);
    EXPECT_EQ(backupChangeCount(), "2");
}

TEST_F(SQLiteBackupTest, BackupHoldsTheLatestWriteWhileAnotherReaderKeepsTheLogInUse) {
    auto store = makeStore();
    store->open();
    store->ensureBackupIfNeeded();

    RawDatabase reader(databasePath());
    reader.exec("BEGIN");
    reader.value("SELECT value FROM metadata WHERE key = 'change_count'");

    clock_.advance(86'400);
    write(*store, 3);
    EXPECT_EQ(store->lastBackupError(), nullptr);
    EXPECT_EQ(backupChangeCount(), "3");
    reader.exec("COMMIT");
}

TEST_F(SQLiteBackupTest, IntegrityCheckReportsADamagedPage) {
    {
        auto sound = makeStore();
        sound->open();
        EXPECT_NO_THROW(sound->integrityCheck());
    }
    buildDamagedDatabase();

    auto store = makeStore();
    store->open();
    const auto error = errorOf<SQLiteDatabaseError>([&] { store->integrityCheck(); });
    EXPECT_EQ(error.errorCase(), SQLiteDatabaseError::Case::migrationVerificationFailed);
    EXPECT_FALSE(error.message().empty());
    EXPECT_THAT(error.description(), StartsWith("SQLite 迁移校验失败："));
    EXPECT_THAT(error.description(), HasSubstr(error.message()));
}

// Kilobytes of the database file resident through this process's mappings of it.
long residentKilobytesOfMapped(const fs::path& file) {
    std::ifstream maps("/proc/self/smaps");
    long kilobytes = 0;
    bool inFile = false;
    for (std::string line; std::getline(maps, line);) {
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < line.find(' ')) {
            inFile = line.ends_with(" " + file.string());
        } else if (inFile && line.starts_with("Rss:")) {
            kilobytes += std::stol(line.substr(4));
        }
    }
    return kilobytes;
}

TEST_F(SQLiteBackupTest, PassesOverTheWholeFileAfterASearchLeaveNoneOfItResident) {
    {
        auto filling = makeStore();
        filling->open();
        filling->execute("CREATE TABLE filler (body TEXT)");
        filling->transaction([&] {
            for (int i = 0; i < 64; ++i) {
                filling->execute("INSERT INTO filler VALUES (?)", {SQLiteBinding::text(std::string(64 * 1024, 'a'))});
            }
        });
    }
    const std::vector<std::pair<std::string, std::function<void(SQLiteDatabaseStore&)>>> passes = {
        {"backup", [](SQLiteDatabaseStore& store) { store.makeBackup(); }},
        {"integrity check", [](SQLiteDatabaseStore& store) { store.integrityCheck(); }},
    };
    HistoryQuery search;
    search.query = "a";
    for (const auto& [name, pass] : passes) {
        SCOPED_TRACE(name);
        auto store = makeStore();
        store->open();
        (void)store->fetchHistoryPage(search); // maps the file for the searches to come
        const sqlite3_int64 heldBefore = sqlite3_memory_used();
        pass(*store);
        // 4 MB of pages went through the pass: neither the map nor SQLite's page cache
        // keeps them.
        EXPECT_LT(residentKilobytesOfMapped(databasePath()), 256);
        EXPECT_LT(sqlite3_memory_used() - heldBefore, 256 * 1024);
        EXPECT_NO_THROW((void)store->fetchHistoryPage(search));
    }
}

} // namespace
} // namespace tavrilune
