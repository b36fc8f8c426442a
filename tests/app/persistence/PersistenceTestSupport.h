#pragma once

#include <unistd.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/persistence/DatabasePersistenceCoordinator.h"
#include "core/model/ClipboardRecord.h"
#include "core/storage/SQLiteDatabaseError.h"
#include "core/support/Clock.h"
#include "core/support/Date.h"
#include "core/support/FileSystem.h"
#include "core/support/MainExecutor.h"
#include "core/support/Uuid.h"
#include "core/support/fake/FaultInjectingFileSystem.h"
#include "core/support/fake/ManualClock.h"
#include "core/support/fake/ManualExecutor.h"
#include "core/support/fake/SequentialUuidSource.h"
#include "tests/support/ClipboardRecordFixture.h"
#include "tests/support/TemporaryFolder.h"

namespace tavrilune {

// Reaches the coordinator's JSON cache and revision, which no operation reports.
class DatabasePersistenceCoordinatorTestAccess {
public:
    static std::int64_t jsonRevision(DatabasePersistenceCoordinator& coordinator) {
        return coordinator.queue_.sync([&] { return coordinator.jsonRevision_; });
    }
    static std::optional<PersistentDatabase> jsonCache(DatabasePersistenceCoordinator& coordinator) {
        return coordinator.queue_.sync([&] { return coordinator.jsonDatabaseCache_; });
    }
    static bool writesRefused(DatabasePersistenceCoordinator& coordinator) {
        return coordinator.queue_.sync([&] { return coordinator.writesRefused_; });
    }
    // Asked in a job of its own, after those queued before it.
    static bool searchKeysPending(DatabasePersistenceCoordinator& coordinator, const SQLiteDatabaseStore& store) {
        return coordinator.queue_.sync([&] { return store.searchKeysPending(); });
    }
};

} // namespace tavrilune

namespace tavrilune::testing {

inline std::string readBytes(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline Uuid uuid(std::uint64_t n) { return *Uuid::fromString(fmt::format("00000000-0000-0000-0000-{:012X}", n)); }

inline Date at(double seconds) { return Date::fromSecondsSince1970(1'700'000'000 + seconds); }

// A text record numbered `n`, created at second `n` unless told otherwise.
inline ClipboardRecord textRecord(std::uint64_t n, std::optional<double> createdAt = std::nullopt) {
    const std::string text = fmt::format("text {}", n);
    return testing::recordFixture(uuid(n), ClipboardKind::text, text, text, std::nullopt, std::nullopt, std::nullopt,
                                  std::nullopt, std::nullopt, at(createdAt.value_or(static_cast<double>(n))));
}

inline ClipboardRecord imageRecord(std::uint64_t n, std::string imagePath) {
    return testing::recordFixture(uuid(n), ClipboardKind::image, fmt::format("image {}", n), std::nullopt, std::nullopt,
                                  std::move(imagePath), std::nullopt, std::nullopt, std::nullopt,
                                  at(static_cast<double>(n)));
}

// Whether `error` is the failure of an operation without a backend.
inline bool isNotInitialized(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const SQLiteDatabaseError& failure) {
        return failure.errorCase() == SQLiteDatabaseError::Case::openFailed &&
               failure.message() == "持久化尚未初始化" &&
               failure.description() == "无法打开 SQLite 数据库：持久化尚未初始化";
    } catch (...) {
        return false;
    }
}

template <typename Error>
bool holds(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Error&) {
        return true;
    } catch (...) {
        return false;
    }
}

// A coordinator on a temporary support folder, with the real file system behind a
// fault-injecting one and a main executor the test drains.
class CoordinatorFixture : public ::testing::Test {
protected:
    CoordinatorFixture()
        : support(folder.path()),
          images(support / "Images"),
          qrCodes(support / "QRCodes"),
          coordinator(std::make_unique<DatabasePersistenceCoordinator>(
              support / "database.json", std::nullopt,
              DatabasePersistenceCoordinator::Services{
                  [path = support] { return path; }, faults, clock, uuids, executor, std::chrono::milliseconds(5000),
                  [this](DiagnosticLogLevel, DiagnosticLogCategory, std::string_view message) {
                      const std::lock_guard lock(logMutex);
                      loggedLines.emplace_back(message);
                  }})) {
        std::filesystem::create_directories(images);
        std::filesystem::create_directories(qrCodes);
    }

    // Waits for every job queued so far (a synchronous hop queues behind them), then
    // delivers their completions.
    void settle() {
        coordinator->isUsingSQLite();
        executor.drain();
    }

    // Starts an asynchronous operation and returns its outcome once delivered.
    template <typename T, typename Start>
    PersistenceResult<T> await(Start start) {
        std::optional<PersistenceResult<T>> outcome;
        start([&](PersistenceResult<T> result) { outcome.emplace(std::move(result)); });
        EXPECT_FALSE(outcome) << "completion ran before the executor was drained";
        settle();
        if (!outcome) {
            ADD_FAILURE() << "no completion";
            return PersistenceResult<T>::failure(std::make_exception_ptr(std::runtime_error("no completion")));
        }
        return std::move(*outcome);
    }

    std::int64_t jsonRevision() { return DatabasePersistenceCoordinatorTestAccess::jsonRevision(*coordinator); }
    std::optional<PersistentDatabase> jsonCache() {
        return DatabasePersistenceCoordinatorTestAccess::jsonCache(*coordinator);
    }

    // A document holding `records` in this order.
    static PersistentDatabase documentWith(const std::vector<ClipboardRecord>& records) {
        PersistentDatabase document;
        for (const ClipboardRecord& record : records) {
            document.records.emplace_back(record);
        }
        return document;
    }

    // An open SQLite store in the support folder, owned by the coordinator afterwards;
    // the pointer stays for looking at it between jobs.
    SQLiteDatabaseStore* adoptSQLite() {
        auto store =
            std::make_unique<SQLiteDatabaseStore>(support / "database.sqlite3", images, qrCodes, faults, clock, uuids);
        store->open();
        SQLiteDatabaseStore* pointer = store.get();
        coordinator->adoptSQLiteStore(std::move(store));
        return pointer;
    }

    TemporaryFolder folder;
    std::filesystem::path support;
    std::filesystem::path images;
    std::filesystem::path qrCodes;
    PosixFileSystem posix;
    FaultInjectingFileSystem faults{posix};
    ManualClock clock;
    SequentialUuidSource uuids{1000};
    ManualExecutor executor;
    // What the coordinator logged, from its queue.
    std::mutex logMutex;
    std::vector<std::string> loggedLines;
    std::unique_ptr<DatabasePersistenceCoordinator> coordinator;
};

} // namespace tavrilune::testing
