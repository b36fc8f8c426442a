// The program's connection keeps the database's locks through everything storage does
// with its files: another program that opens, reads and closes the database meanwhile
// leaves the write-ahead log in place, and every committed change survives the writer
// being killed.

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/storage/SQLiteDatabaseStore.h"
#include "tests/app/persistence/StartupTestSupport.h"

namespace tavrilune::testing {
namespace {

namespace fs = std::filesystem;

// Stores one todo under the title; run in the writer.
using TodoWriter = std::function<void(const std::string& title)>;

struct Situation {
    std::string name;
    // Builds the files before the writer starts.
    std::function<void(StartupFiles&)> arrange;
    // In the writer: opens storage and runs the operation under test, then answers how
    // to store a todo through the same connection.
    std::function<TodoWriter(StartupFiles&)> open;
};

void PrintTo(const Situation& situation, std::ostream* out) { *out << situation.name; }

TodoItem todo(std::uint64_t n, const std::string& title) {
    TodoItem item;
    item.id = uuid(n);
    item.title = title;
    item.createdAt = at(static_cast<double>(n));
    return item;
}

std::shared_ptr<SQLiteDatabaseStore> openStore(StartupFiles& t) {
    auto store = std::make_shared<SQLiteDatabaseStore>(t.file("database.sqlite3"), t.images, t.qrCodes, t.posix,
                                                       t.clock, t.uuids);
    store->open();
    return store;
}

TodoWriter storeWriter(std::shared_ptr<SQLiteDatabaseStore> store) {
    auto next = std::make_shared<std::uint64_t>(500);
    return [store, next](const std::string& title) { store->saveTodo(todo((*next)++, title)); };
}

TodoWriter coordinatorWriter(StartupFiles& t) {
    DatabasePersistenceCoordinator& coordinator = t.makeCoordinator();
    const PersistenceSnapshot snapshot = coordinator.load();
    if (!coordinator.isUsingSQLite() || snapshot.loadState.kind() == PersistenceLoadState::Kind::corrupt) {
        throw std::runtime_error("the start-up did not open SQLite: " + snapshot.backendMessage.value_or(""));
    }
    auto next = std::make_shared<std::uint64_t>(500);
    return [&coordinator, next](const std::string& title) { coordinator.saveTodo(todo((*next)++, title)); };
}

std::vector<Situation> situations() {
    return {
        {"BackupAfterAWrite", [](StartupFiles& t) { t.writeDatabase(t.file("database.sqlite3"), 3); },
         [](StartupFiles& t) {
             std::shared_ptr<SQLiteDatabaseStore> store = openStore(t);
             // The first write after opening makes the backup.
             store->saveSettings(AppSettings::defaults());
             if (!fs::exists(t.file("database.sqlite3.bak"))) {
                 throw std::runtime_error("no backup was made");
             }
             store->makeBackup();
             return storeWriter(store);
         }},
        {"BackupCheckedAndAdoptedAtOpen",
         [](StartupFiles& t) {
             t.writeDatabase(t.file("database.sqlite3"), 3);
             fs::copy_file(t.file("database.sqlite3"), t.file("database.sqlite3.bak"));
         },
         [](StartupFiles& t) {
             std::shared_ptr<SQLiteDatabaseStore> store = openStore(t);
             store->integrityCheck();
             store->ensureBackupIfNeeded();
             store->secureDatabaseArtifacts();
             return storeWriter(store);
         }},
        {"StartUpOverASoundDatabase", [](StartupFiles& t) { t.writeDatabase(t.file("database.sqlite3"), 3); },
         coordinatorWriter},
        {"StartUpMigratingJSON",
         [](StartupFiles& t) { t.writeJSON(3, fs::perms::owner_read | fs::perms::owner_write); }, coordinatorWriter},
        {"StartUpRestoringTheBackup",
         [](StartupFiles& t) {
             t.writeDatabase(t.file("database.sqlite3.bak"), 3);
             t.writeJunk(t.file("database.sqlite3"));
         },
         coordinatorWriter},
        {"StartUpSalvagingADamagedDatabase",
         [](StartupFiles& t) { t.writeDamagedDatabase(t.file("database.sqlite3")); }, coordinatorWriter},
        {"StartUpRemovingLeftovers",
         [](StartupFiles& t) {
             t.writeDatabase(t.file("database.sqlite3"), 3);
             t.writeDatabase(t.file("database.sqlite3.bak.tmp-0000"), 1);
             t.writeDatabase(t.file("database.sqlite3.backup-check-0000"), 1);
         },
         coordinatorWriter},
    };
}

char receive(int descriptor) {
    char byte = 0;
    while (::read(descriptor, &byte, 1) < 0 && errno == EINTR) {
    }
    return byte;
}

void send(int descriptor, char byte) {
    while (::write(descriptor, &byte, 1) < 0 && errno == EINTR) {
    }
}

// Another program's connection, as the sqlite3 shell makes it: it opens the database for
// reading and writing, reads, and closes.
std::string countTodosFromOutside(const fs::path& database) {
    RawConnection outside(database);
    return outside.column("SELECT count(*) FROM todos").at(0);
}

class LiveDatabaseLock : public ::testing::TestWithParam<Situation> {};

TEST_P(LiveDatabaseLock, AnOutsideReaderLeavesTheLogAndEveryCommittedTodoSurvivesAKill) {
    const Situation& situation = GetParam();
    StartupFiles t;
    situation.arrange(t);

    int toWriter[2];
    int fromWriter[2];
    ASSERT_EQ(::pipe(toWriter), 0);
    ASSERT_EQ(::pipe(fromWriter), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // The writer: gtest's checks are the parent's, so it only answers.
        try {
            const TodoWriter write = situation.open(t);
            write("before the outside read");
            send(fromWriter[1], 'R');
            if (receive(toWriter[0]) == 'W') {
                write("after the outside read 1");
                write("after the outside read 2");
                send(fromWriter[1], 'D');
            }
            (void)receive(toWriter[0]);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "writer failed: %s\n", error.what());
            send(fromWriter[1], 'E');
        }
        ::_exit(0);
    }
    const auto killWriter = [&] {
        ::kill(writer, SIGKILL);
        int status = 0;
        ::waitpid(writer, &status, 0);
    };

    if (receive(fromWriter[0]) != 'R') {
        killWriter();
        FAIL() << "the writer did not get going";
    }
    EXPECT_EQ(countTodosFromOutside(t.file("database.sqlite3")), "1");
    // The writer's locks made the outside connection see that it was not the last one.
    EXPECT_TRUE(fs::exists(t.file("database.sqlite3-wal")));

    send(toWriter[1], 'W');
    const char done = receive(fromWriter[0]);
    killWriter();
    ASSERT_EQ(done, 'D');

    RawConnection reopened(t.file("database.sqlite3"));
    EXPECT_THAT(
        reopened.column("SELECT title FROM todos ORDER BY title"),
        ::testing::ElementsAre("after the outside read 1", "after the outside read 2", "before the outside read"));
    EXPECT_EQ(reopened.column("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

INSTANTIATE_TEST_SUITE_P(Operations, LiveDatabaseLock, ::testing::ValuesIn(situations()),
                         [](const ::testing::TestParamInfo<Situation>& info) { return info.param.name; });

} // namespace
} // namespace tavrilune::testing
