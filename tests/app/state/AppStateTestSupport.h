#pragma once

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/platform/fake/FakeLoginItemService.h"
#include "app/platform/fake/ManualScheduler.h"
#include "app/state/AppState.h"
#include "core/storage/PersistentModels.h"
#include "core/storage/SQLiteDatabaseStore.h"
#include "core/support/fake/FaultInjectingFileSystem.h"
#include "core/support/fake/ManualClock.h"
#include "core/support/fake/ManualExecutor.h"
#include "core/support/fake/SequentialUuidSource.h"
#include "tests/app/state/StoreSettling.h"
#include "tests/support/ClipboardRecordFixture.h"
#include "tests/support/TemporaryFolder.h"

namespace tavrilune {

// The store's private steps that the tests drive one by one.
class AppStateTestAccess {
public:
    static void publishSnapshot(AppState& state, PersistenceSnapshot snapshot) {
        state.publishSnapshot(std::move(snapshot));
    }
    static void beginRecordInsert(AppState& state) { state.beginRecordInsert(); }
    static void endRecordInsert(AppState& state) { state.endRecordInsert(); }
    static void clearPersistenceMessage(AppState& state) { state.setPersistenceMessage(std::nullopt); }
    static void setPersistenceMessage(AppState& state, std::string message) {
        state.setPersistenceMessage(std::move(message));
    }
    static bool suppressesNextBudgetCleanup(const AppState& state) { return state.suppressNextBudgetCleanup_; }
    // Membership as storage might list it, with folders the folder list does not hold.
    static void setGroupMembership(AppState& state, AppState::GroupMembership membership) {
        state.publish(state.groupMembership_, std::move(membership), &AppState::groupMembershipChanged);
    }
    static void setCollectingGroupID(AppState& state, std::optional<Uuid> id) {
        state.publish(state.collectingGroupID_, std::move(id), &AppState::collectingGroupIDChanged);
    }
    // The guard as a migration whose counts disagree leaves it: storage itself still
    // accepts writes.
    static void blockWrites(AppState& state) { state.persistenceWritesAllowed_ = false; }
    static std::optional<std::filesystem::path> managedURL(AppState& state, const std::string& path,
                                                           const std::filesystem::path& directory) {
        return state.managedURL(path, directory);
    }
    static void removeManagedFile(AppState& state, const std::string& path, const std::filesystem::path& directory) {
        state.removeManagedFile(path, directory);
    }
    static void scheduleManagedStorageOrphanCleanup(AppState& state) { state.scheduleManagedStorageOrphanCleanup(); }
};

} // namespace tavrilune

namespace tavrilune::testing {

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string readBytes(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

inline std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// The names of the entries in `folder`, sorted; none when it does not exist.
inline std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    if (std::filesystem::exists(folder)) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline Uuid uuid(std::uint64_t n) { return *Uuid::fromString(fmt::format("00000000-0000-0000-0000-{:012X}", n)); }

// Seconds after the test clock's starting point.
inline Date at(double seconds) { return Date::fromSecondsSince1970(1'700'000'000 + seconds); }

inline ClipboardRecord textRecord(std::uint64_t n, double createdAt) {
    const std::string text = fmt::format("text {}", n);
    return testing::recordFixture(uuid(n), ClipboardKind::text, text, text, std::nullopt, std::nullopt, std::nullopt,
                                  std::nullopt, std::nullopt, at(createdAt));
}

// Newest first: record n was made n seconds before the clock's start.
inline std::vector<ClipboardRecord> textRecords(std::uint64_t count) {
    std::vector<ClipboardRecord> records;
    for (std::uint64_t n = 1; n <= count; ++n) {
        records.push_back(textRecord(n, -static_cast<double>(n)));
    }
    return records;
}

// The ids of records, todos or QR codes, in order.
template <typename Item>
std::vector<Uuid> idsOf(const std::vector<Item>& items) {
    std::vector<Uuid> ids;
    for (const Item& item : items) {
        ids.push_back(item.id);
    }
    return ids;
}

// A JSON document holding `records` in this order.
inline PersistentDatabase documentWith(const std::vector<ClipboardRecord>& records) {
    PersistentDatabase document;
    for (const ClipboardRecord& record : records) {
        document.records.emplace_back(record);
    }
    return document;
}

// A 1 × 1 PNG: enough for anything that reads an image header.
inline std::string onePixelPNG() {
    static constexpr unsigned char bytes[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
        0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00,
        0x00, 0x00, 0x0b, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x60, 0x00, 0x02, 0x00, 0x00, 0x05, 0x00,
        0x01, 0x7a, 0x5e, 0xab, 0x3f, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// Starts `task` and keeps its result for the test to look at once the fixture settles.
template <typename T>
QCoro::Task<> keepResult(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> result) {
    *result = co_await task;
}

template <typename T>
std::shared_ptr<std::optional<T>> started(QCoro::Task<T> task) {
    auto result = std::make_shared<std::optional<T>>();
    (void)keepResult(std::move(task), result);
    return result;
}

// Sets the file's modification time `seconds` after the test clock's starting point.
inline void setModified(const std::filesystem::path& path, double seconds) {
    const Date date = at(seconds);
    const auto whole = static_cast<time_t>(date.secondsSince1970);
    const struct timeval times[2] = {{whole, 0}, {whole, 0}};
    ::utimes(path.c_str(), times);
}

// Remembers every theme application with the settings the store published at that moment.
class RecordingThemeApplier final : public ThemeApplier {
public:
    struct Call {
        AppTheme theme;
        std::optional<ThemeSurfaceSolidityMap> surfaceSolidity;
        AppTheme publishedTheme;
    };
    std::function<AppTheme()> published;
    std::vector<Call> calls;

    void applyTheme(AppTheme theme, const std::optional<ThemeSurfaceSolidityMap>& surfaceSolidity) override {
        calls.push_back(Call{theme, surfaceSolidity, published ? published() : theme});
    }
};

// Counts the complete writes of each file, so that a test can tell how often the
// settings reached the disk.
class WriteCountingFileSystem final : public FileSystem {
public:
    explicit WriteCountingFileSystem(FileSystem& inner) : inner_(inner) {}

    int writes(const std::filesystem::path& path) const {
        return static_cast<int>(std::count(written_.begin(), written_.end(), path));
    }

    void createDirectories(const std::filesystem::path& path, mode_t mode) override {
        inner_.createDirectories(path, mode);
    }
    void setMode(const std::filesystem::path& path, mode_t mode) override { inner_.setMode(path, mode); }
    std::optional<FileStatus> status(const std::filesystem::path& path) override { return inner_.status(path); }
    void copyFile(const std::filesystem::path& from, const std::filesystem::path& to, mode_t mode) override {
        inner_.copyFile(from, to, mode);
    }
    void moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) override {
        inner_.moveNoReplace(from, to);
    }
    void moveReplacing(const std::filesystem::path& from, const std::filesystem::path& to) override {
        inner_.moveReplacing(from, to);
    }
    void remove(const std::filesystem::path& path) override { inner_.remove(path); }
    std::string readFile(const std::filesystem::path& path) override { return inner_.readFile(path); }
    void writeAtomically(const std::filesystem::path& path, std::string_view data, mode_t mode) override {
        inner_.writeAtomically(path, data, mode);
        written_.push_back(path);
    }
    void writeUserFile(const std::filesystem::path& path, std::string_view data) override {
        inner_.writeUserFile(path, data);
        written_.push_back(path);
    }
    std::vector<std::string> listDirectory(const std::filesystem::path& path) override {
        return inner_.listDirectory(path);
    }
    std::unique_ptr<WritableFile> createExclusive(const std::filesystem::path& path, mode_t mode) override {
        return inner_.createExclusive(path, mode);
    }
    std::unique_ptr<ReadableFile> openForReading(const std::filesystem::path& path) override {
        return inner_.openForReading(path);
    }
    std::filesystem::path canonicalPath(const std::filesystem::path& path) override {
        return inner_.canonicalPath(path);
    }

private:
    FileSystem& inner_;
    std::vector<std::filesystem::path> written_;
};

struct LogLine {
    DiagnosticLogLevel level;
    DiagnosticLogCategory category;
    std::string message;
    friend bool operator==(const LogLine&, const LogLine&) = default;
    friend void PrintTo(const LogLine& line, std::ostream* out) {
        *out << rawValue(line.level) << " " << rawValue(line.category) << " " << line.message;
    }
};

// A store on a temporary support folder with every outside service under the test's
// control: time moves only with the scheduler, completions arrive when the executor is
// drained and background jobs run when settle() runs them.
class AppStateFixture : public ::testing::Test {
public:
    // The live database, for the starting situations of a table of cases.
    std::filesystem::path database() const { return support / "database.sqlite3"; }

    // A sound database holding one record, closed again.
    void writeDatabase() {
        SQLiteDatabaseStore store(database(), support / "Images", support / "QRCodes", *files, *clock, *uuids);
        store.open();
        (void)store.upsertRecord(textRecord(1, -1), ClipboardHistoryLimits::defaults());
        store.close();
    }

    void setUserVersion(int version) {
        sqlite3* connection = nullptr;
        sqlite3_open(database().c_str(), &connection);
        sqlite3_exec(connection, ("PRAGMA user_version = " + std::to_string(version)).c_str(), nullptr, nullptr,
                     nullptr);
        sqlite3_close(connection);
    }

protected:
    AppStateFixture() {
        std::filesystem::create_directories(support);
        theme.published = [this] { return state ? state->settings().theme : AppTheme::ink; };
        makeState();
    }

    ~AppStateFixture() override {
        settle();
        state.reset();
        settle();
    }

    void makeState() {
        AppState::Services services{
            [path = support] { return path; },
            files,
            clock,
            uuids,
            executor,
            scheduler,
            theme,
            [this](std::function<void()> job) { detached.push_back(std::move(job)); },
            [this](DiagnosticLogLevel level, DiagnosticLogCategory category, std::string_view message) {
                logLines.push_back(LogLine{level, category, std::string(message)});
            },
            sqliteBusyTimeout};
        state = std::make_unique<AppState>(loginItemService, std::move(services));
    }

    // A new store that starts over the files as they are now, meeting a lock at once
    // instead of after five seconds.
    void relaunchOverTheFiles() {
        state.reset();
        sqliteBusyTimeout = std::chrono::milliseconds(0);
        makeState();
        state->load();
        settle();
    }

    // Runs queued persistence jobs, delivers their completions and runs background jobs,
    // until nothing more comes.
    void settle() { settleStore(state.get(), *executor, detached); }

    void useJSONBackend(PersistentDatabase document = {}) {
        state->databasePersistence().adoptJSONDocument(std::move(document));
    }

    // An open SQLite store holding `records`, made the backend.
    void useSQLiteBackend(const std::vector<ClipboardRecord>& records = {}) {
        auto store = std::make_unique<SQLiteDatabaseStore>(support / "database.sqlite3", support / "Images",
                                                           support / "QRCodes", *files, *clock, *uuids);
        store->open();
        for (const ClipboardRecord& record : records) {
            (void)store->upsertRecord(record, ClipboardHistoryLimits::defaults());
        }
        state->databasePersistence().adoptSQLiteStore(std::move(store));
    }

    // The settings as the JSON backend last wrote them, and how often it wrote, once the
    // store has done what was queued before (a synchronous job waits for those).
    PersistentSettings settingsOnDisk() {
        (void)state->databasePersistence().isUsingSQLite();
        return PersistentDatabase::decode(readBytes(support / "database.json")).settings;
    }
    int settingsWrites() {
        (void)state->databasePersistence().isUsingSQLite();
        return counting->writes(support / "database.json");
    }

    std::vector<std::string> messagesOf(DiagnosticLogCategory category) const {
        std::vector<std::string> lines;
        for (const LogLine& line : logLines) {
            if (line.category == category) {
                lines.push_back(line.message);
            }
        }
        return lines;
    }

    TemporaryFolder folder;
    std::filesystem::path support = folder.path() / "Tavrilune";
    PosixFileSystem posix;
    std::shared_ptr<FaultInjectingFileSystem> faults = std::make_shared<FaultInjectingFileSystem>(posix);
    std::shared_ptr<WriteCountingFileSystem> counting = std::make_shared<WriteCountingFileSystem>(*faults);
    std::shared_ptr<FileSystem> files = counting;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(at(0));
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>(clock);
    std::shared_ptr<SequentialUuidSource> uuids = std::make_shared<SequentialUuidSource>(100'000);
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    RecordingThemeApplier theme;
    std::shared_ptr<FakeLoginItemService> loginItems = std::make_shared<FakeLoginItemService>();
    // How long the next makeState()'s store waits for a database another process locks.
    std::chrono::milliseconds sqliteBusyTimeout{5000};
    // What the next makeState() registers the program at login with.
    std::shared_ptr<LoginItemService> loginItemService = loginItems;
    std::vector<std::function<void()>> detached;
    std::vector<LogLine> logLines;
    std::unique_ptr<AppState> state;
};

} // namespace tavrilune::testing
