#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/app/persistence/StartupTestSupport.h"

namespace tavrilune::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::Eq;
using ::testing::HasSubstr;
using ::testing::Optional;
using ::testing::StartsWith;
using Kind = PersistenceLoadState::Kind;

// The manual clock's start, in the names of files set aside.
constexpr std::string_view kMilliseconds = "1700000000000";
constexpr std::string_view kUuidPattern = "[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}";

constexpr std::string_view kRecovered = "SQLite 主库异常，已从备份恢复。";
constexpr std::string_view kNoArchiveFallback = "SQLite 数据库不可恢复，本次运行不保存新内容。";
constexpr std::string_view kUnreadableReplaced = "数据库文件无法读取且没有可用的备份，已新建数据库；损坏的文件保留在 ";

struct StartupCase {
    std::string name;
    std::function<void(StartupFiles&)> arrange;
    Kind state;
    ::testing::Matcher<const std::string&> stateText;
    ::testing::Matcher<const std::optional<std::string>&> message;
    Backend backend;
    bool writesRefused;
    std::int64_t recordCount;
    // Name pattern and mode of every file left in the support folder.
    std::vector<std::pair<std::string, mode_t>> files;
};

void PrintTo(const StartupCase& situation, std::ostream* out) { *out << situation.name; }

std::string quarantined(std::string_view suffix = "") {
    return fmt::format(R"(database\.{}-{}\.corrupt\.sqlite3{})", kMilliseconds, kUuidPattern, suffix);
}

std::string setAside(std::string_view suffix = "") {
    return fmt::format(R"(database\.{}\.corrupt\.sqlite3{})", kMilliseconds, suffix);
}

std::vector<StartupCase> startupCases() {
    constexpr fs::perms readWrite = fs::perms::owner_read | fs::perms::owner_write;
    return {
        {"Nothing",
         [](StartupFiles&) {},
         Kind::loaded,
         Eq(""),
         Eq(std::nullopt),
         Backend::sqlite,
         false,
         0,
         {{R"(database\.sqlite3)", 0600}, {R"(database\.sqlite3\.bak)", 0600}}},
        {"SoundDatabase",
         [](StartupFiles& t) { t.writeDatabase(t.file("database.sqlite3"), 3); },
         Kind::loaded,
         Eq(""),
         Eq(std::nullopt),
         Backend::sqlite,
         false,
         3,
         {{R"(database\.sqlite3)", 0600}, {R"(database\.sqlite3\.bak)", 0600}}},
        {"DamagedDatabaseWithSoundBackup",
         [](StartupFiles& t) {
             t.writeDatabase(t.file("database.sqlite3.bak"), 2);
             t.remember("database.sqlite3.bak");
             t.writeJunk(t.file("database.sqlite3"));
         },
         Kind::recoveredFromBackup,
         Eq(""),
         Optional(
             ::testing::MatchesRegex(fmt::format("{}备份中有 2 条记录，另从损坏的文件中找回 0 条；损坏的文件保留在 "
                                                 "/.*/{}。",
                                                 kRecovered, setAside()))),
         Backend::sqlite,
         false,
         2,
         {{R"(database\.sqlite3)", 0600}, {R"(database\.sqlite3\.bak)", 0600}, {setAside(), 0600}}},
        // Neither file reads: both are kept aside together and a new database takes writes.
        {"DamagedDatabaseAndBackup",
         [](StartupFiles& t) {
             t.writeJunk(t.file("database.sqlite3.bak"));
             t.writeJunk(t.file("database.sqlite3"));
         },
         Kind::loaded,
         Eq(""),
         Optional(::testing::MatchesRegex(fmt::format("{}/.*/{}。", kUnreadableReplaced, quarantined()))),
         Backend::sqlite,
         false,
         0,
         {{R"(database\.sqlite3)", 0600},
          {R"(database\.sqlite3\.bak)", 0600},
          {quarantined(), 0600},
          {quarantined(".bak"), 0600}}},
        {"DatabaseFailingIntegrityCheckWithoutBackup",
         [](StartupFiles& t) {
             t.writeDamagedDatabase(t.file("database.sqlite3"));
             t.writeJSON(2, readWrite);
             t.remember("database.json");
         },
         Kind::loaded,
         Eq(""),
         Optional(
             ::testing::MatchesRegex(fmt::format("数据库已损坏且没有可用的备份，已从中找回 1 条记录；损坏的文件保留在 "
                                                 "/.*/{}。",
                                                 quarantined()))),
         Backend::sqlite,
         false,
         1,
         {{R"(database\.sqlite3)", 0600},
          {R"(database\.sqlite3\.bak)", 0600},
          {quarantined(), 0600},
          {R"(database\.json)", 0600},
          {R"(database\.json\.bak)", 0600}}},
        {"BackupWithoutDatabase",
         [](StartupFiles& t) {
             t.writeDatabase(t.file("database.sqlite3.bak"), 2);
             t.remember("database.sqlite3.bak");
         },
         Kind::recoveredFromBackup,
         Eq(""),
         Optional(Eq(fmt::format("{}备份中有 2 条记录。", kRecovered))),
         Backend::sqlite,
         false,
         2,
         {{R"(database\.sqlite3)", 0600}, {R"(database\.sqlite3\.bak)", 0600}}},
        {"UnusableBackupWithoutDatabase",
         [](StartupFiles& t) { t.writeJunk(t.file("database.sqlite3.bak")); },
         Kind::loaded,
         Eq(""),
         Eq(std::nullopt),
         Backend::sqlite,
         false,
         0,
         {{R"(database\.sqlite3)", 0600}, {R"(database\.sqlite3\.bak)", 0600}, {quarantined(".bak"), 0600}}},
        {"JSONOnly",
         [](StartupFiles& t) { t.writeJSON(2, readWrite); },
         Kind::loaded,
         Eq(""),
         Optional(Eq(std::string(kMigrated))),
         Backend::sqlite,
         false,
         2,
         {{R"(database\.sqlite3)", 0600},
          {R"(database\.sqlite3\.bak)", 0600},
          {R"(database\.json)", 0400},
          {R"(database\.json\.bak)", 0400}}},
        {"JSONBesideSQLite",
         [](StartupFiles& t) {
             t.writeDatabase(t.file("database.sqlite3"), 3);
             t.writeJSON(2, readWrite);
             t.remember("database.json");
         },
         Kind::loaded,
         Eq(""),
         Eq(std::nullopt),
         Backend::sqlite,
         false,
         3,
         {{R"(database\.sqlite3)", 0600},
          {R"(database\.sqlite3\.bak)", 0600},
          {R"(database\.json)", 0600},
          {R"(database\.json\.bak)", 0600}}},
        {"ReadOnlyJSONArchive",
         [](StartupFiles& t) {
             t.writeJSON(2, fs::perms::owner_read);
             t.remember("database.json");
         },
         Kind::corrupt,
         Eq("SQLite 数据库不可恢复，JSON 迁移档案已只读加载。"),
         Optional(
             Eq(std::string("SQLite 数据库及备份不可恢复；为避免回退到过期 JSON 导致数据丢失，当前已进入写入保护。"))),
         Backend::json,
         true,
         2,
         {{R"(database\.json)", 0400}, {R"(database\.json\.bak)", 0400}}},
        {"LockedByAnotherProcess",
         [](StartupFiles& t) {
             t.writeDatabase(t.file("database.sqlite3"), 3);
             t.remember("database.sqlite3");
             t.otherProcess = std::make_unique<RawConnection>(t.file("database.sqlite3"));
             t.otherProcess->exec("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;");
         },
         Kind::corrupt,
         Eq("SQLite 数据库正被其他进程占用，数据库文件未作改动，已停止读写。"),
         Optional(AllOf(StartsWith("SQLite 数据库正被其他进程占用，数据库文件未作改动，已停止读写。"),
                        HasSubstr("database is locked"))),
         Backend::none,
         true,
         0,
         {{R"(database\.sqlite3)", 0600}}},
        {"ForbiddenDatabase",
         [](StartupFiles& t) {
             t.writeDatabase(t.file("database.sqlite3"), 3);
             t.remember("database.sqlite3");
             t.faults.failOn("setMode", "database.sqlite3", EACCES);
         },
         Kind::corrupt,
         Eq("没有读写 SQLite 数据库的权限，数据库文件未作改动，已停止读写。"),
         Optional(StartsWith("没有读写 SQLite 数据库的权限，数据库文件未作改动，已停止读写。setMode ")),
         Backend::none,
         true,
         0,
         {{R"(database\.sqlite3)", 0600}}},
        {"NewerDatabase",
         [](StartupFiles& t) {
             {
                 RawConnection newer(t.file("database.sqlite3"));
                 newer.exec("CREATE TABLE future (x); PRAGMA user_version = 3;");
             }
             fs::permissions(t.file("database.sqlite3"), fs::perms::owner_read | fs::perms::owner_write);
             t.remember("database.sqlite3");
         },
         Kind::corrupt,
         Eq("SQLite 数据库由更新版本的 Tavrilune 写入，数据库文件未作改动，已停止读写。"),
         Optional(Eq(std::string("SQLite 数据库由更新版本的 Tavrilune 写入，数据库文件未作改动，已停止读写。"
                                 "SQLite 数据库版本 3 不受支持。"))),
         Backend::none,
         true,
         0,
         {{R"(database\.sqlite3)", 0600}}},
    };
}

class StartupDecision : public ::testing::TestWithParam<StartupCase> {};

TEST_P(StartupDecision, ChoosesTheStorageFromTheFilesFound) {
    const StartupCase& expected = GetParam();
    StartupFiles t;
    expected.arrange(t);

    const PersistenceSnapshot snapshot = t.makeCoordinator().load();
    t.otherProcess.reset();

    EXPECT_EQ(snapshot.loadState.kind(), expected.state);
    EXPECT_THAT(snapshot.loadState.message(), expected.stateText);
    EXPECT_THAT(snapshot.backendMessage, expected.message);
    EXPECT_EQ(snapshot.usage.recordCount, expected.recordCount);
    EXPECT_EQ(t.backend(), expected.backend);
    EXPECT_EQ(t.writesRefused(), expected.writesRefused);

    t.coordinator->forceClose();
    const std::map<std::string, mode_t> files = filesIn(t.support);
    EXPECT_EQ(compareFiles(files, expected.files), "");
    for (const auto& [name, mode] : files) {
        EXPECT_THAT(name, ::testing::Not(HasSubstr("migrating-")));
        EXPECT_THAT(name, ::testing::Not(HasSubstr("backup-check-")));
    }
    for (const auto& [name, bytes] : t.remembered) {
        EXPECT_EQ(readBytes(t.file(name)), bytes) << name << " changed";
    }
}

INSTANTIATE_TEST_SUITE_P(Situations, StartupDecision, ::testing::ValuesIn(startupCases()),
                         [](const ::testing::TestParamInfo<StartupCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------

TEST(StartupFaults, UnreadableSettingsLeaveTheRecordsReadableButNothingWritable) {
    StartupFiles t;
    t.writeDatabase(t.file("database.sqlite3"), 3);
    {
        RawConnection raw(t.file("database.sqlite3"));
        raw.exec("INSERT OR REPLACE INTO settings(id, payload, updated_at) VALUES (1, x'7b7b7b', 0)");
    }

    const PersistenceSnapshot snapshot = t.makeCoordinator().load();
    EXPECT_EQ(snapshot.loadState,
              PersistenceLoadState::corrupt("SQLite 中的设置无法读取，已按默认设置只读加载历史记录。"));
    EXPECT_EQ(snapshot.records.size(), 3u);
    EXPECT_EQ(snapshot.settings, AppSettings::defaults());
    EXPECT_EQ(snapshot.usage.recordCount, 3);
    EXPECT_TRUE(t.coordinator->isUsingSQLite());
    EXPECT_FALSE(t.coordinator->isImagePathReferenced("a.png", std::nullopt));

    const auto refused = [&](auto write) {
        try {
            write();
        } catch (const SQLiteDatabaseError& error) {
            return error == SQLiteDatabaseError::transactionFailed("存储处于写入保护状态，已拒绝写入");
        }
        return false;
    };
    EXPECT_TRUE(refused([&] { t.coordinator->saveSettings(AppSettings::defaults()); }));
    EXPECT_TRUE(refused([&] {
        std::exception_ptr failure;
        t.coordinator->deleteRecord(uuid(1), std::nullopt, [&](PersistenceResult<bool> r) { failure = r.error(); });
        t.coordinator->isUsingSQLite();
        t.executor.drain();
        if (failure) {
            std::rethrow_exception(failure);
        }
    }));
    t.coordinator->forceClose();
    // No backup either: the last one with readable settings must survive.
    EXPECT_FALSE(fs::exists(t.file("database.sqlite3.bak")));
    RawConnection raw(t.file("database.sqlite3"));
    EXPECT_EQ(raw.column("SELECT hex(payload) FROM settings"), std::vector<std::string>{"7B7B7B"});
}

// A database that cannot be used is never written, not even by the upgrade that opening
// runs: it stays byte for byte where it was, or moves whole to its quarantine name. What
// can still be read of a quarantined one whose schema reads goes into a new database.
TEST(StartupFaults, AnUnusableDatabaseIsKeptByteForByte) {
    enum class Outcome { keptInPlace, replaced, salvaged };
    struct Case {
        std::string name;
        // The bytes of "database.sqlite3", from a sound database of 200 records.
        std::function<std::string(const std::string& sound)> damage;
        Outcome outcome;
    };
    const std::vector<Case> cases = {
        {"RandomBytes",
         [](const std::string& sound) {
             std::string bytes(sound.size(), '\0');
             std::uint32_t state = 12345;
             for (char& byte : bytes) {
                 state = state * 1103515245 + 12345;
                 byte = static_cast<char>(state >> 24);
             }
             return bytes;
         },
         Outcome::replaced},
        {"ValidHeaderAndGarbagePages",
         [](const std::string& sound) {
             // The schema still reads; half of the pages after it are garbage.
             const std::size_t kept = sound.size() / 2 / 4096 * 4096;
             return sound.substr(0, kept) + std::string(sound.size() - kept, '\x5A');
         },
         Outcome::salvaged},
        {"TruncatedMidPage", [](const std::string& sound) { return sound.substr(0, sound.size() / 2 + 1000); },
         Outcome::salvaged},
        {"NewerSchemaVersion",
         [](std::string bytes) {
             bytes[63] = 3; // user_version, big-endian at offset 60
             return bytes;
         },
         Outcome::keptInPlace},
    };
    for (const Case& situation : cases) {
        SCOPED_TRACE(situation.name);
        StartupFiles t;
        t.writeDatabase(t.file("database.sqlite3"), 200);
        const std::string bytes = situation.damage(readBytes(t.file("database.sqlite3")));
        writeBytes(t.file("database.sqlite3"), bytes);

        const PersistenceSnapshot snapshot = t.makeCoordinator().load();
        const bool writesRefused = t.writesRefused();
        t.coordinator->forceClose();

        const std::map<std::string, mode_t> files = filesIn(t.support);
        switch (situation.outcome) {
        case Outcome::keptInPlace:
            EXPECT_EQ(snapshot.loadState.message(),
                      "SQLite 数据库由更新版本的 Tavrilune 写入，数据库文件未作改动，已停止读写。");
            EXPECT_TRUE(writesRefused);
            EXPECT_EQ(compareFiles(files, {{R"(database\.sqlite3)", 0600}}), "");
            EXPECT_TRUE(readBytes(t.file("database.sqlite3")) == bytes) << "the newer database changed";
            continue;
        case Outcome::replaced:
            EXPECT_EQ(snapshot.loadState.kind(), Kind::loaded);
            EXPECT_FALSE(writesRefused);
            EXPECT_EQ(snapshot.usage.recordCount, 0);
            EXPECT_EQ(compareFiles(
                          files,
                          {{quarantined(), 0600}, {R"(database\.sqlite3)", 0600}, {R"(database\.sqlite3\.bak)", 0600}}),
                      "");
            break;
        case Outcome::salvaged:
            EXPECT_EQ(snapshot.loadState.kind(), Kind::loaded);
            EXPECT_FALSE(writesRefused);
            // Its records were on the pages that went.
            EXPECT_LT(snapshot.usage.recordCount, 200);
            EXPECT_EQ(compareFiles(
                          files,
                          {{quarantined(), 0600}, {R"(database\.sqlite3)", 0600}, {R"(database\.sqlite3\.bak)", 0600}}),
                      "");
            break;
        }
        for (const auto& [name, mode] : files) {
            if (name.ends_with(".corrupt.sqlite3")) {
                EXPECT_TRUE(readBytes(t.file(name)) == bytes) << name << " differs from the damaged file";
            }
        }
    }
}

// A log at the live name that will not move aside keeps the backup's copy out: SQLite
// would replay it onto the copy. The launch takes no writes and says where the damaged
// file is; the restore stays pending, and the next launch that can move the log finishes it.
TEST(StartupFaults, ALogThatCannotBeMovedAsideKeepsTheBackupOutUntilTheNextLaunch) {
    StartupFiles t;
    t.writeDatabase(t.file("database.sqlite3.bak"), 2);
    t.remember("database.sqlite3.bak");
    t.writeJunk(t.file("database.sqlite3"));
    // SQLite removes a log it can make nothing of when it closes the damaged file, so the
    // log that stays behind appears while the database is being set aside.
    t.faults.before("moveNoReplace", "database.sqlite3", [&] { t.writeJunk(t.file("database.sqlite3-wal")); });
    t.faults.failOn("moveNoReplace", "database.sqlite3-wal", EBUSY);

    const PersistenceSnapshot snapshot = t.makeCoordinator().load();
    EXPECT_EQ(snapshot.loadState, PersistenceLoadState::corrupt(std::string(kNoArchiveFallback)));
    EXPECT_THAT(snapshot.backendMessage.value_or(""),
                ::testing::MatchesRegex(
                    fmt::format("{}损坏的文件保留在 /.*/{}。moveNoReplace .*", kNoArchiveFallback, setAside())));
    EXPECT_THAT(snapshot.loadReason.value_or(""), ::testing::MatchesRegex(".* kept=" + setAside()));
    EXPECT_TRUE(t.writesRefused());
    t.coordinator->forceClose();
    EXPECT_EQ(compareFiles(filesIn(t.support), {{R"(database\.sqlite3\.bak)", 0600},
                                                {R"(database\.sqlite3-wal)", 0600},
                                                {R"(database\.sqlite3\.restoring)", 0600},
                                                {setAside(), 0600}}),
              "");
    EXPECT_EQ(readBytes(t.file("database.sqlite3.bak")), t.remembered["database.sqlite3.bak"]);

    t.faults.clear();
    t.clock.advance(60);
    const PersistenceSnapshot next = t.makeCoordinator().load();
    EXPECT_EQ(next.loadState, PersistenceLoadState::recoveredFromBackup());
    EXPECT_THAT(
        next.backendMessage.value_or(""),
        ::testing::MatchesRegex(fmt::format("{}备份中有 2 条记录，另从损坏的文件中找回 0 条；损坏的文件保留在 /.*/{}。",
                                            kRecovered, setAside())));
    EXPECT_FALSE(t.writesRefused());
    t.coordinator->forceClose();
    EXPECT_EQ(compareFiles(filesIn(t.support), {{R"(database\.sqlite3)", 0600},
                                                {R"(database\.sqlite3\.bak)", 0600},
                                                {setAside(), 0600},
                                                {setAside("-wal"), 0600},
                                                {setAside("-shm"), 0600}}),
              "");
}

TEST(StartupFaults, AProtectedArchiveIsNeverRewritten) {
    StartupFiles t;
    t.writeJSON(2, fs::perms::owner_read);
    t.remember("database.json");
    t.remember("database.json.bak");
    DatabasePersistenceCoordinator& coordinator = t.makeCoordinator();
    ASSERT_EQ(coordinator.load().loadState.kind(), Kind::corrupt);

    std::vector<std::exception_ptr> failures;
    const auto attempt = [&](auto write) {
        try {
            write();
            failures.push_back(nullptr);
        } catch (...) {
            failures.push_back(std::current_exception());
        }
    };
    attempt([&] { coordinator.saveSettings(AppSettings::defaults()); });
    attempt([&] { coordinator.saveTodo(TodoItem{}); });
    attempt([&] { coordinator.deleteQRCode(uuid(1)); });
    const auto collect = [&](auto result) { failures.push_back(result.succeeded() ? nullptr : result.error()); };
    coordinator.updateLastUsed(uuid(101), at(500), [&](PersistenceResult<void> r) { collect(r); });
    coordinator.upsertRecord(textRecord(7, 900), ClipboardHistoryLimits::defaults(), {}, std::nullopt,
                             [&](PersistenceResult<HistoryCleanupPreview> r) { collect(r); });
    coordinator.enforceBudgets(ClipboardHistoryLimits::defaults(),
                               [&](PersistenceResult<HistoryCleanupPreview> r) { collect(r); });
    coordinator.deleteRecords(HistoryDeletion{}, [&](PersistenceResult<std::int64_t> r) { collect(r); });
    coordinator.isUsingSQLite();
    t.executor.drain();

    ASSERT_EQ(failures.size(), 7u);
    for (const std::exception_ptr& failure : failures) {
        EXPECT_TRUE(holds<SQLiteDatabaseError>(failure));
    }
    for (const auto& [name, bytes] : t.remembered) {
        EXPECT_EQ(readBytes(t.file(name)), bytes) << name;
    }
    // Reading still works.
    EXPECT_TRUE(coordinator.verifyCounts(2, 0, 0));
}

// A launch killed while it made a backup, checked one or migrated leaves scratch copies
// that belong to no connection now: the next launch removes them first and says so.
TEST(StartupFaults, LeftoversOfAnInterruptedLaunchAreRemovedAndLogged) {
    const std::vector<std::string> leftovers = {
        "database.sqlite3.bak.tmp-0A",          "database.sqlite3.bak.old-0B",
        "database.sqlite3.backup-check-0C",     "database.sqlite3.backup-check-0C-wal",
        "database.sqlite3.backup-check-0C-shm", "database.sqlite3.migrating-0D",
        "database.sqlite3.migrating-0D.bak",    "database.sqlite3.salvaging-0E",
    };
    for (const bool backupInPlace : {true, false}) {
        SCOPED_TRACE(backupInPlace ? "backup in place" : "backup set aside");
        StartupFiles t;
        t.writeDatabase(t.file("database.sqlite3"), 3);
        t.writeDatabase(t.file("database.sqlite3.bak.old-0B"), 2);
        t.remember("database.sqlite3.bak.old-0B");
        if (backupInPlace) {
            t.writeDatabase(t.file("database.sqlite3.bak"), 3);
        }
        for (const std::string& name : leftovers) {
            if (!fs::exists(t.file(name))) {
                writeBytes(t.file(name), std::string(4096, 'L'));
            }
        }

        EXPECT_EQ(t.makeCoordinator().load().loadState, PersistenceLoadState::loaded());
        t.coordinator->forceClose();

        EXPECT_EQ(
            compareFiles(filesIn(t.support), {{R"(database\.sqlite3)", 0600}, {R"(database\.sqlite3\.bak)", 0600}}),
            "");
        const std::vector<std::string> lines = t.logLines();
        for (const std::string& name : leftovers) {
            const bool restored = !backupInPlace && name == "database.sqlite3.bak.old-0B";
            EXPECT_THAT(lines, ::testing::Contains(fmt::format("persist leftover {} file={}",
                                                               restored ? "restored as backup" : "removed", name)));
        }
        if (!backupInPlace) {
            // Put back and, being sound and recent, adopted as this launch's backup.
            EXPECT_EQ(readBytes(t.file("database.sqlite3.bak")), t.remembered["database.sqlite3.bak.old-0B"]);
        }
    }
}

TEST(StartupFaults, ADatabaseInstalledButNotOpenedKeepsTheJSONReadOnly) {
    StartupFiles t;
    // The installation makes the file owner-only; opening it afterwards fails.
    t.faults.failOn("setMode", "database.sqlite3", EIO, 1);

    const PersistenceSnapshot snapshot = t.makeCoordinator().load();
    // The next launch opens that database, so this one must not write a JSON history
    // it would never read. There is no JSON file, and the sentence names none.
    EXPECT_EQ(snapshot.loadState, PersistenceLoadState::corrupt(std::string(kNoArchiveFallback)));
    EXPECT_THAT(snapshot.backendMessage, Optional(StartsWith(std::string(kNoArchiveFallback) + "setMode ")));
    EXPECT_EQ(t.backend(), Backend::json);
    EXPECT_TRUE(t.writesRefused());
    t.coordinator->forceClose();
    EXPECT_EQ(compareFiles(filesIn(t.support), {{R"(database\.sqlite3)", 0600}, {R"(database\.sqlite3\.bak)", 0600}}),
              "");
}

} // namespace
} // namespace tavrilune::testing
