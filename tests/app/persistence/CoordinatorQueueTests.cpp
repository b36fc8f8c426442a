#include <future>
#include <mutex>
#include <stop_token>

#include <gtest/gtest.h>

#include "core/storage/JSONDatabaseStore.h"
#include "core/support/CancellationError.h"
#include "core/support/fake/ManualExecutor.h"
#include "tests/app/persistence/PersistenceTestSupport.h"

namespace tavrilune::testing {
namespace {

namespace fs = std::filesystem;

using CoordinatorQueueTest = CoordinatorFixture;

TEST_F(CoordinatorQueueTest, SQLiteFileSitsBesideTheJSONFileByDefault) {
    EXPECT_EQ(coordinator->sqliteURL(), support / "database.sqlite3");
    const DatabasePersistenceCoordinator chosen(
        support / "database.json", support / "other.db",
        DatabasePersistenceCoordinator::Services{[this] { return support; }, faults, clock, uuids, executor});
    EXPECT_EQ(chosen.sqliteURL(), support / "other.db");
}

// Every operation, started and waited for; the error it ended with, if any.
std::vector<std::pair<std::string, std::function<std::exception_ptr()>>> everyOperation(
    DatabasePersistenceCoordinator& c, ManualExecutor& executor) {
    const auto sync = [](std::function<void()> call) {
        return [call] {
            try {
                call();
                return std::exception_ptr{};
            } catch (...) {
                return std::current_exception();
            }
        };
    };
    const auto async = [&c, &executor]<typename T>(std::function<void(PersistenceCompletion<T>)> start) {
        return [&c, &executor, start] {
            std::exception_ptr error;
            bool done = false;
            start([&](PersistenceResult<T> result) {
                error = result.error();
                done = true;
            });
            c.isUsingSQLite();
            executor.drain();
            EXPECT_TRUE(done);
            return error;
        };
    };
    const ClipboardRecord record = textRecord(1);
    return {
        {"verifyCounts", sync([&c] { c.verifyCounts(0, 0, 0); })},
        {"saveSettings", sync([&c] { c.saveSettings(AppSettings::defaults()); })},
        {"upsertRecord", async.operator()<HistoryCleanupPreview>([&c, record](auto done) {
             c.upsertRecord(record, ClipboardHistoryLimits::defaults(), {}, std::nullopt, done);
         })},
        {"updateLastUsed", async.operator()<void>([&c](auto done) { c.updateLastUsed(uuid(1), at(1), done); })},
        {"deleteRecord", async.operator()<bool>([&c](auto done) { c.deleteRecord(uuid(1), std::nullopt, done); })},
        {"setFavorite", async.operator()<void>([&c](auto done) { c.setFavorite(uuid(1), at(1), done); })},
        {"deleteRecords",
         async.operator()<std::int64_t>([&c](auto done) { c.deleteRecords(HistoryDeletion::all(true), done); })},
        {"deletionCount",
         async.operator()<std::int64_t>([&c](auto done) { c.deletionCount(HistoryDeletion::all(true), done); })},
        {"fetchHistoryPage",
         async.operator()<HistoryPage>([&c](auto done) { c.fetchHistoryPage(HistoryQuery{.limit = 10}, {}, done); })},
        {"fetchUsage", async.operator()<HistoryUsage>([&c](auto done) { c.fetchUsage(done); })},
    };
}

TEST_F(CoordinatorQueueTest, EveryOperationFailsWithoutABackend) {
    EXPECT_FALSE(coordinator->isUsingSQLite());
    for (const auto& [name, run] : everyOperation(*coordinator, executor)) {
        EXPECT_TRUE(isNotInitialized(run())) << name;
    }
    EXPECT_FALSE(fs::exists(support / "database.json"));
}

TEST_F(CoordinatorQueueTest, EveryOperationFailsCleanlyAfterForceClose) {
    for (const bool sqlite : {true, false}) {
        SCOPED_TRACE(sqlite ? "SQLite" : "JSON");
        coordinator->adoptJSONDocument(PersistentDatabase{});
        if (sqlite) {
            adoptSQLite();
            EXPECT_TRUE(coordinator->isUsingSQLite());
        }
        ASSERT_TRUE(await<HistoryUsage>([&](auto done) { coordinator->fetchUsage(done); }).succeeded());
        const std::optional<PersistentDatabase> cacheBefore = jsonCache();
        const std::int64_t revisionBefore = jsonRevision();

        coordinator->forceClose();
        coordinator->forceClose();

        EXPECT_FALSE(coordinator->isUsingSQLite());
        for (const auto& [name, run] : everyOperation(*coordinator, executor)) {
            EXPECT_TRUE(isNotInitialized(run())) << name;
        }
        // Only the backend goes; what the JSON side held stays as it was.
        EXPECT_EQ(jsonCache(), cacheBefore);
        EXPECT_EQ(jsonRevision(), revisionBefore);
        EXPECT_FALSE(fs::exists(support / "database.json"));
    }
}

TEST_F(CoordinatorQueueTest, CompletionsWaitForTheMainExecutor) {
    coordinator->adoptJSONDocument(documentWith({textRecord(1)}));
    bool delivered = false;
    coordinator->fetchUsage([&](PersistenceResult<HistoryUsage> result) {
        EXPECT_EQ(result.value().recordCount, 1);
        delivered = true;
    });
    coordinator->isUsingSQLite();
    EXPECT_FALSE(delivered);
    EXPECT_EQ(executor.pendingCount(), 1u);
    executor.drain();
    EXPECT_TRUE(delivered);
}

// Runs work at once on whatever thread posts it: a completion then runs on the queue.
class InlineExecutor final : public MainExecutor {
public:
    void post(std::function<void()> job) override { job(); }
};

TEST_F(CoordinatorQueueTest, SynchronousCallFromTheQueueAssertsInsteadOfDeadlocking) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            InlineExecutor inline_;
            DatabasePersistenceCoordinator onQueue(
                support / "database.json", std::nullopt,
                DatabasePersistenceCoordinator::Services{[this] { return support; }, posix, clock, uuids, inline_});
            onQueue.fetchUsage([&](PersistenceResult<HistoryUsage>) { onQueue.isUsingSQLite(); });
            onQueue.isUsingSQLite();
        },
        "sync called from its own worker thread");
}

TEST_F(CoordinatorQueueTest, VerifyCountsComparesTheWholeHistory) {
    PersistentDatabase document = documentWith({textRecord(1), textRecord(2), textRecord(3)});
    document.todos.emplace_back(TodoItem{.id = uuid(20), .title = "todo"});
    JSONDatabaseStore(support / "database.json", posix, clock, uuids).save(document);

    // JSON without a cache: the file is read for the check and not kept.
    coordinator->adoptJSONDocument(std::nullopt);
    EXPECT_TRUE(coordinator->verifyCounts(3, 1, 0));
    EXPECT_FALSE(coordinator->verifyCounts(3, 1, 1));
    EXPECT_FALSE(jsonCache());

    SQLiteDatabaseStore* store = adoptSQLite();
    for (std::uint64_t n = 1; n <= 3; ++n) {
        store->upsertRecord(textRecord(n), ClipboardHistoryLimits::defaults());
    }
    // The check reads a one-record page; the count is that of every record.
    EXPECT_TRUE(coordinator->verifyCounts(3, 0, 0));
    EXPECT_FALSE(coordinator->verifyCounts(1, 0, 0));
}

// Holds the first job it is given until the test opens the gate, so that a job queued
// behind it is known not to have started.
class GatedExecutor final : public MainExecutor {
public:
    explicit GatedExecutor(MainExecutor& inner) : inner_(inner) {}

    std::promise<void> gate;

    void post(std::function<void()> job) override {
        std::optional<std::shared_future<void>> wait;
        {
            std::lock_guard lock(mutex_);
            if (!passed_) {
                passed_ = true;
                wait = gateFuture_;
            }
        }
        if (wait) {
            wait->wait();
        }
        inner_.post(std::move(job));
    }

private:
    MainExecutor& inner_;
    std::mutex mutex_;
    bool passed_ = false;
    std::shared_future<void> gateFuture_ = gate.get_future().share();
};

TEST_F(CoordinatorQueueTest, PageCancelledBeforeItsJobRunsNeverReadsTheStore) {
    JSONDatabaseStore(support / "database.json", posix, clock, uuids)
        .save(documentWith({textRecord(1), textRecord(2)}));
    GatedExecutor gated(executor);
    DatabasePersistenceCoordinator gatedCoordinator(
        support / "database.json", std::nullopt,
        DatabasePersistenceCoordinator::Services{[this] { return support; }, faults, clock, uuids, gated});
    gatedCoordinator.adoptJSONDocument(std::nullopt);

    std::optional<PersistenceResult<HistoryUsage>> usage;
    std::optional<PersistenceResult<HistoryPage>> cancelledLater;
    std::optional<PersistenceResult<HistoryPage>> cancelledEarlier;
    // The usage job holds the queue until the gate opens; the page waits behind it.
    gatedCoordinator.fetchUsage([&](auto result) { usage.emplace(std::move(result)); });
    std::stop_source stop;
    gatedCoordinator.fetchHistoryPage(HistoryQuery{.limit = 10}, stop.get_token(),
                                      [&](auto result) { cancelledLater.emplace(std::move(result)); });
    stop.request_stop();
    gated.gate.set_value();
    gatedCoordinator.fetchHistoryPage(HistoryQuery{.limit = 10}, stop.get_token(),
                                      [&](auto result) { cancelledEarlier.emplace(std::move(result)); });
    gatedCoordinator.isUsingSQLite();
    executor.drain();

    ASSERT_TRUE(usage && cancelledLater && cancelledEarlier);
    EXPECT_EQ(usage->value().recordCount, 2);
    EXPECT_TRUE(holds<CancellationError>(cancelledLater->error()));
    EXPECT_TRUE(holds<CancellationError>(cancelledEarlier->error()));
    // The one read is the usage's.
    EXPECT_EQ(faults.callCount("readFile"), 1);
}

} // namespace
} // namespace tavrilune::testing
