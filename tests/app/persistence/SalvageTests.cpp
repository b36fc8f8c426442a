#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/storage/SQLiteSalvage.h"
#include "tests/app/persistence/StartupTestSupport.h"

namespace tavrilune::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;
using ::testing::IsSupersetOf;
using Kind = PersistenceLoadState::Kind;

constexpr int kRecordCount = 35;
constexpr std::int64_t kPageSize = 4096;

std::string longText(int n) { return fmt::format("{:03} {}", n, std::string(300, static_cast<char>('a' + n % 26))); }

// A database of 35 texts long enough to fill several pages, a todo and a folder.
void writeHistory(StartupFiles& t) {
    PersistentDatabase document;
    for (int n = 1; n <= kRecordCount; ++n) {
        ClipboardRecord record = textRecord(static_cast<std::uint64_t>(n));
        record.text = longText(n);
        record.preview = longText(n).substr(0, 40);
        document.records.emplace_back(record);
    }
    TodoItem todo;
    todo.id = uuid(900);
    todo.title = "kept todo";
    document.todos.emplace_back(todo);
    SQLiteDatabaseStore store(t.file("database.sqlite3"), t.images, t.qrCodes, t.posix, t.clock, t.uuids);
    store.open();
    store.performMigration(document);
    store.createGroup(ClipboardGroup(uuid(800), "folder", 1, at(0), at(0)), {uuid(1), uuid(2)});
    store.close();
    // The folder's write made the first backup; the history to rescue has none.
    fs::remove(t.file("database.sqlite3.bak"));
}

// The damaged file set aside beside the database; empty when there is none.
fs::path keptDamagedFile(const StartupFiles& t) {
    for (const auto& [name, mode] : filesIn(t.support)) {
        if (name.ends_with(".corrupt.sqlite3")) {
            return t.file(name);
        }
    }
    return {};
}

struct Damage {
    std::string name;
    // The b-tree whose page is overwritten, and how many records that costs.
    std::string tree;
    bool costsRecords;
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

class OnePageOverwritten : public ::testing::TestWithParam<Damage> {};

TEST_P(OnePageOverwritten, KeepsEveryReadableRecordThroughTwoLaunchesAndSaysSoOnce) {
    const Damage& damage = GetParam();
    StartupFiles t;
    writeHistory(t);
    std::int64_t page = 0;
    std::int64_t lostRecords = 0;
    {
        RawConnection raw(t.file("database.sqlite3"));
        const std::vector<std::string> pages = raw.column(fmt::format(
            "SELECT pageno FROM dbstat WHERE name = '{}' AND pagetype = 'leaf' ORDER BY pageno", damage.tree));
        ASSERT_GE(pages.size(), damage.costsRecords ? 3u : 1u);
        page = std::stoll(pages[pages.size() / 2]);
        if (damage.costsRecords) {
            lostRecords = std::stoll(raw.column(fmt::format("SELECT ncell FROM dbstat WHERE pageno = {}", page)).at(0));
        }
    }
    // The 4 KB of one page, as a stray write would leave them.
    {
        std::fstream file(t.file("database.sqlite3"), std::ios::binary | std::ios::in | std::ios::out);
        file.seekp((page - 1) * kPageSize);
        const std::string garbage(kPageSize, '\x5A');
        file.write(garbage.data(), kPageSize);
    }
    const std::string damaged = readBytes(t.file("database.sqlite3"));
    const std::int64_t readable = kRecordCount - lostRecords;

    const PersistenceSnapshot first = t.makeCoordinator().load();
    EXPECT_EQ(first.loadState, PersistenceLoadState::loaded());
    EXPECT_FALSE(t.writesRefused());
    EXPECT_EQ(first.usage.recordCount, readable);
    ASSERT_EQ(first.todos.size(), 1u);
    EXPECT_EQ(first.todos[0].title, "kept todo");
    t.coordinator->forceClose();

    const fs::path kept = keptDamagedFile(t);
    ASSERT_FALSE(kept.empty());
    EXPECT_TRUE(readBytes(kept) == damaged) << "the damaged file was changed";
    const std::string lost = lostRecords > 0 ? fmt::format("，另有 {} 条无法恢复", lostRecords) : "";
    EXPECT_EQ(first.backendMessage,
              fmt::format("数据库已损坏且没有可用的备份，已从中找回 {} 条记录{}；损坏的文件保留在 {}。", readable, lost,
                          kept.string()));
    EXPECT_THAT(t.logLines(),
                ::testing::Contains(::testing::StartsWith(fmt::format(
                    "persist damaged database salvaged records={} unrecoverable={} ", readable, lostRecords))));

    const PersistenceSnapshot second = t.makeCoordinator().load();
    EXPECT_EQ(second.loadState, PersistenceLoadState::loaded());
    EXPECT_EQ(second.backendMessage, std::nullopt);
    EXPECT_EQ(second.usage.recordCount, readable);
    t.coordinator->forceClose();

    // Every record that came through came through whole.
    RawConnection raw(t.file("database.sqlite3"));
    std::vector<std::string> expected;
    for (const std::string& id : raw.column("SELECT id FROM clipboard_records ORDER BY id")) {
        const int n = std::stoi(id.substr(id.size() - 12), nullptr, 16);
        expected.push_back(longText(n));
    }
    EXPECT_THAT(raw.column("SELECT text FROM clipboard_records ORDER BY id"), ElementsAreArray(expected));
    EXPECT_EQ(raw.column("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    if (!damage.costsRecords) {
        EXPECT_EQ(raw.column("SELECT count(*) FROM clipboard_group_members"), std::vector<std::string>{"2"});
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, OnePageOverwritten,
                         ::testing::Values(Damage{"IndexPage", "clipboard_created_idx", false},
                                           Damage{"RecordPage", "clipboard_records", true}),
                         [](const ::testing::TestParamInfo<Damage>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------
// A backup older than the damage

ClipboardRecord longTextRecord(int n) {
    ClipboardRecord record = textRecord(static_cast<std::uint64_t>(n));
    record.text = longText(n);
    record.preview = longText(n).substr(0, 40);
    return record;
}

// The backup is made at a launch with 35 records; five records, a favourite, a folder
// member and a todo are written after it.
void writeHistoryNewerThanItsBackup(StartupFiles& t) {
    writeHistory(t);
    SQLiteDatabaseStore store(t.file("database.sqlite3"), t.images, t.qrCodes, t.posix, t.clock, t.uuids);
    store.open();
    store.ensureBackupIfNeeded();
    for (int n = kRecordCount + 1; n <= kRecordCount + 5; ++n) {
        (void)store.upsertRecord(longTextRecord(n), ClipboardHistoryLimits::defaults());
    }
    store.setFavorite(uuid(kRecordCount), at(100));
    store.setGroupMembership({uuid(kRecordCount + 2)}, uuid(800), true, at(101));
    TodoItem todo;
    todo.id = uuid(901);
    todo.title = "later todo";
    store.saveTodo(todo);
    store.close();
}

// Every row of the tables, one line each, as a plain connection reads it.
struct Rows {
    std::vector<std::string> records;
    std::vector<std::string> memberships;
    std::vector<std::string> todos;

    friend bool operator==(const Rows&, const Rows&) = default;
};

Rows rowsOf(const fs::path& database) {
    RawConnection raw(database);
    return {raw.column("SELECT id || '|' || text || '|' || ifnull(favorited_at, '-') FROM clipboard_records "
                       "ORDER BY id"),
            raw.column("SELECT group_id || '|' || record_id FROM clipboard_group_members ORDER BY 1"),
            raw.column("SELECT id || '|' || title FROM todos ORDER BY id")};
}

// What the damaged bytes still give on their own, as a launch without a backup salvages them.
Rows readableOnTheirOwn(const std::string& damaged, StartupFiles& t) {
    TemporaryFolder scratch;
    writeBytes(scratch.path() / "damaged.sqlite3", damaged);
    {
        SQLiteDatabaseStore target(scratch.path() / "salvaged.sqlite3", t.images, t.qrCodes, t.posix, t.clock, t.uuids);
        target.open();
        (void)SQLiteSalvage::copyReadableRows(scratch.path() / "damaged.sqlite3", target);
        target.close();
    }
    return rowsOf(scratch.path() / "salvaged.sqlite3");
}

std::string idOf(const std::string& row) { return row.substr(0, row.find('|')); }

// The 4 KB of the page with the oldest records, which the backup holds as well.
void overwriteOldestRecordPage(const fs::path& database) {
    std::int64_t page = 0;
    {
        RawConnection raw(database);
        page = std::stoll(raw.column("SELECT pageno FROM dbstat WHERE name = 'clipboard_records' "
                                     "AND pagetype = 'leaf' ORDER BY pageno LIMIT 1")
                              .at(0));
    }
    std::fstream file(database, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp((page - 1) * kPageSize);
    const std::string garbage(kPageSize, '\x5A');
    file.write(garbage.data(), kPageSize);
}

struct LaterDamage {
    std::string name;
    std::function<void(const fs::path&)> damage;
    // Whether the pages of the five later records survive it.
    bool laterRecordsReadable;
};

void PrintTo(const LaterDamage& damage, std::ostream* out) { *out << damage.name; }

class BackupOlderThanTheDamage : public ::testing::TestWithParam<LaterDamage> {};

TEST_P(BackupOlderThanTheDamage, KeepsTheBackupAndEveryLaterRowTheDamagedFileStillReads) {
    StartupFiles t;
    writeHistoryNewerThanItsBackup(t);
    GetParam().damage(t.file("database.sqlite3"));
    const std::string damaged = readBytes(t.file("database.sqlite3"));
    const Rows backup = rowsOf(t.file("database.sqlite3.bak"));
    const Rows readable = readableOnTheirOwn(damaged, t);

    // The backup's records, each in its later state wherever the damaged file reads it.
    std::map<std::string, std::string> expected;
    for (const std::vector<std::string>* rows : {&backup.records, &readable.records}) {
        for (const std::string& row : *rows) {
            expected[idOf(row)] = row;
        }
    }
    std::vector<std::string> expectedRecords;
    for (const auto& [id, row] : expected) {
        expectedRecords.push_back(row);
    }
    ASSERT_EQ(backup.records.size(), static_cast<std::size_t>(kRecordCount));
    ASSERT_EQ(expectedRecords.size(),
              static_cast<std::size_t>(kRecordCount + (GetParam().laterRecordsReadable ? 5 : 0)));
    const std::int64_t more = static_cast<std::int64_t>(expectedRecords.size()) - kRecordCount;
    // The later records the damaged file names but no longer reads.
    const std::int64_t lost = 5 - more;

    const PersistenceSnapshot first = t.makeCoordinator().load();
    EXPECT_EQ(first.loadState, PersistenceLoadState::recoveredFromBackup());
    EXPECT_FALSE(t.writesRefused());
    EXPECT_EQ(first.usage.recordCount, kRecordCount + more);
    t.coordinator->forceClose();

    const fs::path kept = keptDamagedFile(t);
    ASSERT_FALSE(kept.empty());
    EXPECT_TRUE(readBytes(kept) == damaged) << "the damaged file was changed";
    EXPECT_EQ(first.backendMessage,
              fmt::format("SQLite 主库异常，已从备份恢复。备份中有 {} 条记录，另从损坏的文件中找回 {} 条{}；损坏的文件"
                          "保留在 {}。",
                          kRecordCount, more, lost > 0 ? fmt::format("，另有 {} 条无法恢复", lost) : "",
                          kept.string()));
    EXPECT_THAT(t.logLines(), ::testing::Contains(::testing::StartsWith(
                                  fmt::format("persist backup restored records={} damaged database merged records={} "
                                              "unrecoverable={} ",
                                              kRecordCount, more, lost))));

    const Rows merged = rowsOf(t.file("database.sqlite3"));
    EXPECT_THAT(merged.records, ElementsAreArray(expectedRecords));
    EXPECT_THAT(merged.memberships, IsSupersetOf(readable.memberships));
    EXPECT_THAT(merged.memberships, IsSupersetOf(backup.memberships));
    EXPECT_THAT(merged.todos, IsSupersetOf(readable.todos));
    EXPECT_THAT(merged.todos, IsSupersetOf(backup.todos));
    EXPECT_EQ(RawConnection(t.file("database.sqlite3")).column("PRAGMA integrity_check"),
              std::vector<std::string>{"ok"});

    // Said once: the next launch opens what this one left.
    const PersistenceSnapshot second = t.makeCoordinator().load();
    EXPECT_EQ(second.loadState, PersistenceLoadState::loaded());
    EXPECT_EQ(second.backendMessage, std::nullopt);
    EXPECT_EQ(second.usage.recordCount, kRecordCount + more);
    t.coordinator->forceClose();
}

INSTANTIATE_TEST_SUITE_P(Damages, BackupOlderThanTheDamage,
                         ::testing::Values(LaterDamage{"OnePageOfOlderRecords", overwriteOldestRecordPage, true},
                                           // The later records' page is the file's last, gone with the cut; the later
                                           // todo is on a page that stays.
                                           LaterDamage{"TruncatedToHalf",
                                                       [](const fs::path& database) {
                                                           fs::resize_file(database, fs::file_size(database) / 2);
                                                       },
                                                       false}),
                         [](const ::testing::TestParamInfo<LaterDamage>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------
// Records of long texts, one of which cannot be read

// 4,007 characters, most of them Chinese: a record that fills a page of its own.
std::string longChineseText(int n) {
    static constexpr const char* kCharacters[] = {"你", "好", "会", "议", "报", "告", "预", "算"};
    std::string text = fmt::format("{:03} ", n);
    for (int count = 4; count < 4007; ++count) {
        text += kCharacters[(count * 7 + n) % 8];
    }
    return text;
}

// Forty such records, the backup made before the five newest, and the one page that
// holds the start of record 38 overwritten.
void writeLongTextsWithOneUnreadable(StartupFiles& t, bool keepBackup) {
    {
        SQLiteDatabaseStore store(t.file("database.sqlite3"), t.images, t.qrCodes, t.posix, t.clock, t.uuids);
        store.open();
        for (int n = 1; n <= 40; ++n) {
            if (n == 36) {
                store.makeBackup();
            }
            ClipboardRecord record = textRecord(static_cast<std::uint64_t>(n));
            record.text = longChineseText(n);
            record.preview = record.text->substr(0, 60);
            (void)store.upsertRecord(record, ClipboardHistoryLimits::defaults());
        }
        store.close();
    }
    if (!keepBackup) {
        fs::remove(t.file("database.sqlite3.bak"));
    }
    std::string bytes = readBytes(t.file("database.sqlite3"));
    const std::string id = uuid(38).uuidString();
    for (std::size_t page = 1; page < bytes.size() / kPageSize; ++page) {
        const std::string_view content(bytes.data() + page * kPageSize, kPageSize);
        // A leaf of a table, holding the record's cell.
        if (content.front() == '\x0D' && content.find(id) != std::string_view::npos) {
            bytes.replace(page * kPageSize, kPageSize, std::string(kPageSize, '\x5A'));
            writeBytes(t.file("database.sqlite3"), bytes);
            return;
        }
    }
    FAIL() << "no page holds record 38";
}

TEST(LongTextRecords, RecoveryCountsWhatCameBackAndWhatDidNot) {
    for (const bool withBackup : {true, false}) {
        SCOPED_TRACE(withBackup ? "with a backup of 35 records" : "without a backup");
        StartupFiles t;
        writeLongTextsWithOneUnreadable(t, withBackup);

        const PersistenceSnapshot snapshot = t.makeCoordinator().load();
        t.coordinator->forceClose();
        const fs::path kept = keptDamagedFile(t);
        ASSERT_FALSE(kept.empty());
        RawConnection raw(t.file("database.sqlite3"));
        EXPECT_EQ(raw.column("SELECT count(*) FROM clipboard_records"), std::vector<std::string>{"39"});
        EXPECT_EQ(
            raw.column(fmt::format("SELECT count(*) FROM clipboard_records WHERE id = '{}'", uuid(38).uuidString())),
            std::vector<std::string>{"0"});
        const std::string message =
            withBackup
                ? "SQLite 主库异常，已从备份恢复。备份中有 35 条记录，另从损坏的文件中找回 4 条，另有 1 条无法恢复"
                : "数据库已损坏且没有可用的备份，已从中找回 39 条记录，另有 1 条无法恢复";
        EXPECT_EQ(snapshot.backendMessage, fmt::format("{}；损坏的文件保留在 {}。", message, kept.string()));
        const std::string logged =
            withBackup ? "persist backup restored records=35 damaged database merged records=4 unrecoverable=1 "
                       : "persist damaged database salvaged records=39 unrecoverable=1 ";
        EXPECT_THAT(t.logLines(), ::testing::Contains(::testing::StartsWith(logged)));
    }
}

// ---------------------------------------------------------------------------------------
// A restore killed part-way

struct DamagedStart {
    std::string name;
    std::function<void(StartupFiles&)> arrange;
};

void PrintTo(const DamagedStart& start, std::ostream* out) { *out << start.name; }

// The launch as the user sees it, with the support folder's path taken out of the message.
struct Outcome {
    PersistenceLoadState state;
    std::string message;
    Rows rows;
    std::vector<std::string> files;
    std::string kept;

    friend bool operator==(const Outcome&, const Outcome&) = default;
};

void PrintTo(const Outcome& outcome, std::ostream* out) {
    *out << "state " << static_cast<int>(outcome.state.kind()) << ", message " << outcome.message << ", "
         << outcome.rows.records.size() << " records, files " << fmt::format("{}", fmt::join(outcome.files, " "));
}

Outcome launch(StartupFiles& t) {
    const PersistenceSnapshot snapshot = t.makeCoordinator().load();
    t.coordinator->forceClose();
    Outcome outcome{snapshot.loadState,
                    snapshot.backendMessage.value_or(""),
                    rowsOf(t.file("database.sqlite3")),
                    {},
                    readBytes(keptDamagedFile(t))};
    const std::string support = t.support.string();
    for (std::size_t at = outcome.message.find(support); at != std::string::npos;
         at = outcome.message.find(support, at)) {
        outcome.message.replace(at, support.size(), "<support>");
    }
    for (const auto& [name, mode] : filesIn(t.support)) {
        outcome.files.push_back(name);
    }
    return outcome;
}

// Starts a launch in a child process that is killed just before its `step`th change of a
// file (counting from 0). Returns the change it was killed before, or none when the
// launch ended before that step.
std::optional<std::string> launchKilledBefore(StartupFiles& t, int step) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        throw std::runtime_error("pipe");
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        int changes = 0;
        t.faults.beforeEveryChange([&](const std::string& operation, const fs::path& path) {
            if (changes++ == step) {
                const std::string said = operation + " " + path.filename().string();
                (void)!::write(pipeEnds[1], said.data(), said.size());
                ::kill(::getpid(), SIGKILL);
            }
        });
        (void)t.makeCoordinator().load();
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string said;
    char buffer[512];
    for (ssize_t count = 0; (count = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        said.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
        return said;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the launch failed on its own";
    return std::nullopt;
}

class KilledRestore : public ::testing::TestWithParam<DamagedStart> {};

// Whatever instant the kill comes at, the next launch ends where an uninterrupted one
// would have: the same records, the damaged file kept unchanged, the same files beside
// them and the same words on how many came back.
TEST_P(KilledRestore, TheNextLaunchKeepsEveryRecordAndSaysHowManyCameBack) {
    // Every launch starts from the same bytes, with the same names drawn.
    StartupFiles arranged;
    GetParam().arrange(arranged);
    const std::map<std::string, mode_t> files = filesIn(arranged.support);
    const auto arrange = [&](StartupFiles& t) {
        for (const auto& [name, mode] : files) {
            writeBytes(t.file(name), readBytes(arranged.file(name)));
        }
    };
    StartupFiles reference;
    arrange(reference);
    const Outcome expected = launch(reference);
    ASSERT_NE(expected.message, "");
    ASSERT_EQ(expected.kept, readBytes(arranged.file("database.sqlite3")));

    int step = 0;
    for (; step < 100; ++step) {
        StartupFiles t;
        arrange(t);
        const std::optional<std::string> killedBefore = launchKilledBefore(t, step);
        if (!killedBefore) {
            break;
        }
        SCOPED_TRACE(fmt::format("killed before change {}: {}", step, *killedBefore));
        // The files include no journal: the launch after opens the database plainly.
        EXPECT_EQ(launch(t), expected);
    }
    // The restore moves, copies and writes files; every gap between them was tried.
    EXPECT_GE(step, 5);
    EXPECT_LT(step, 100);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, KilledRestore,
    ::testing::Values(DamagedStart{"BackupOlderThanTheDamage",
                                   [](StartupFiles& t) {
                                       writeHistoryNewerThanItsBackup(t);
                                       overwriteOldestRecordPage(t.file("database.sqlite3"));
                                   }},
                      DamagedStart{"NoBackup",
                                   [](StartupFiles& t) {
                                       writeHistoryNewerThanItsBackup(t);
                                       fs::remove(t.file("database.sqlite3.bak"));
                                       overwriteOldestRecordPage(t.file("database.sqlite3"));
                                   }},
                      DamagedStart{"NotADatabase", [](StartupFiles& t) { t.writeJunk(t.file("database.sqlite3")); }}),
    [](const ::testing::TestParamInfo<DamagedStart>& info) { return info.param.name; });

} // namespace
} // namespace tavrilune::testing
