#include "core/storage/SQLiteFailure.h"

#include <sqlite3.h>

#include <cerrno>
#include <exception>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/storage/PersistentDatabaseError.h"
#include "core/storage/SQLiteDatabaseStore.h"
#include "tests/core/storage/StorageTestSupport.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;

template <typename Action>
std::exception_ptr failureOf(Action&& action) {
    try {
        action();
    } catch (...) {
        return std::current_exception();
    }
    ADD_FAILURE() << "no error";
    return nullptr;
}

TEST(SQLiteFailureTest, OnlyDamageIsClassifiedAsDamage) {
    const auto kindOf = [](auto error) { return classifySQLiteFailure(std::make_exception_ptr(error)); };
    EXPECT_EQ(kindOf(SQLiteDatabaseError::openFailed("m", SQLITE_NOTADB)), SQLiteFailureKind::damaged);
    EXPECT_EQ(kindOf(SQLiteDatabaseError::sqlFailed("m", SQLITE_CORRUPT_INDEX)), SQLiteFailureKind::damaged);
    EXPECT_EQ(kindOf(SQLiteDatabaseError::migrationVerificationFailed("m")), SQLiteFailureKind::damaged);
    EXPECT_EQ(kindOf(SQLiteDatabaseError::unsupportedSchema(3)), SQLiteFailureKind::newerSchema);
    EXPECT_EQ(kindOf(PersistentDatabaseError::unsupportedSchemaVersion(2)), SQLiteFailureKind::newerSchema);
    EXPECT_EQ(kindOf(JsonDecodingError("payload")), SQLiteFailureKind::undecodableSettings);
    EXPECT_EQ(kindOf(SQLiteDatabaseError::sqlFailed("m", SQLITE_BUSY_SNAPSHOT)), SQLiteFailureKind::busy);
    EXPECT_EQ(kindOf(SQLiteDatabaseError::sqlFailed("m", SQLITE_LOCKED)), SQLiteFailureKind::busy);
    EXPECT_EQ(kindOf(SQLiteDatabaseError::openFailed("m", SQLITE_READONLY_DBMOVED)),
              SQLiteFailureKind::permissionDenied);
    EXPECT_EQ(kindOf(SQLiteDatabaseError::sqlFailed("m", SQLITE_FULL)), SQLiteFailureKind::diskFull);
    EXPECT_EQ(kindOf(FileSystemError("createDirectories", "/x", EACCES)), SQLiteFailureKind::permissionDenied);
    EXPECT_EQ(kindOf(FileSystemError("copyFile", "/x", ENOSPC)), SQLiteFailureKind::diskFull);
    EXPECT_EQ(kindOf(SQLiteDatabaseError::sqlFailed("m", SQLITE_IOERR_READ)), SQLiteFailureKind::other);
    EXPECT_EQ(kindOf(SQLiteDatabaseError::transactionFailed("m")), SQLiteFailureKind::other);
}

class SQLiteFailureStoreTest : public testing::StoreFixture {};

TEST_F(SQLiteFailureStoreTest, FailuresToOpenAreClassifiedByWhatWentWrong) {
    auto store = makeStore();
    store->open();
    store->close();

    testing::RawDatabase(databasePath()).exec("PRAGMA user_version = 3");
    EXPECT_EQ(classifySQLiteFailure(failureOf([&] { store->open(); })), SQLiteFailureKind::newerSchema);

    for (const char* side : {"-wal", "-shm"}) {
        fs::remove(databasePath().string() + side);
    }
    testing::writeBytes(databasePath(), std::string(4096, 'x'));
    EXPECT_EQ(classifySQLiteFailure(failureOf([&] { store->open(); })), SQLiteFailureKind::damaged);
}

TEST_F(SQLiteFailureStoreTest, UndecodableSettingsPayloadIsNotDamage) {
    auto store = makeStore();
    store->open();
    store->execute("INSERT INTO settings(id, payload, updated_at) VALUES(1, ?, 0)",
                   {SQLiteBinding::blob({'n', 'o', 't'})});
    EXPECT_EQ(classifySQLiteFailure(failureOf([&] { store->loadSettings(); })), SQLiteFailureKind::undecodableSettings);
}

} // namespace
} // namespace tavrilune
