#pragma once

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/storage/JSONDatabaseStore.h"
#include "core/storage/SQLiteDatabaseStore.h"
#include "core/support/fake/ManualClock.h"
#include "core/support/fake/ManualExecutor.h"
#include "core/support/fake/SequentialUuidSource.h"
#include "tests/app/persistence/PersistenceTestSupport.h"

namespace tavrilune::testing {

// The notice of a history moved from the JSON file into SQLite.
constexpr std::string_view kMigrated = "历史数据已安全迁移到 SQLite，原 JSON 已保留为只读备份。";

// Forwards to the real file system, failing every call of an operation on a path with a
// chosen file name (for copies and moves, the source). Tests run as root, so a refused
// chmod or a busy rename must be made up.
class PathFaultFileSystem final : public FileSystem {
public:
    explicit PathFaultFileSystem(FileSystem& inner) : inner_(inner) {}

    // The first `passing` such calls still run.
    void failOn(const std::string& operation, const std::string& fileName, int errorNumber, int passing = 0) {
        std::lock_guard lock(mutex_);
        faults_[{operation, fileName}] = Fault{errorNumber, passing};
    }

    void clear() {
        std::lock_guard lock(mutex_);
        faults_.clear();
        actions_.clear();
        beforeChange_ = nullptr;
    }

    // Runs `action` just before every call of the operation on such a path.
    void before(const std::string& operation, const std::string& fileName, std::function<void()> action) {
        std::lock_guard lock(mutex_);
        actions_[{operation, fileName}] = std::move(action);
    }

    // Runs `action` just before every operation that changes a file or folder, with the
    // operation's name and path.
    void beforeEveryChange(std::function<void(const std::string&, const std::filesystem::path&)> action) {
        std::lock_guard lock(mutex_);
        beforeChange_ = std::move(action);
    }

    void createDirectories(const std::filesystem::path& path, mode_t mode) override {
        change("createDirectories", path);
        inner_.createDirectories(path, mode);
    }
    void setMode(const std::filesystem::path& path, mode_t mode) override {
        change("setMode", path);
        inner_.setMode(path, mode);
    }
    std::optional<FileStatus> status(const std::filesystem::path& path) override {
        check("status", path);
        return inner_.status(path);
    }
    void copyFile(const std::filesystem::path& from, const std::filesystem::path& to, mode_t mode) override {
        change("copyFile", from);
        inner_.copyFile(from, to, mode);
    }
    void moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) override {
        change("moveNoReplace", from);
        inner_.moveNoReplace(from, to);
    }
    void moveReplacing(const std::filesystem::path& from, const std::filesystem::path& to) override {
        change("moveReplacing", from);
        inner_.moveReplacing(from, to);
    }
    void remove(const std::filesystem::path& path) override {
        change("remove", path);
        inner_.remove(path);
    }
    std::string readFile(const std::filesystem::path& path) override {
        check("readFile", path);
        return inner_.readFile(path);
    }
    void writeAtomically(const std::filesystem::path& path, std::string_view data, mode_t mode) override {
        change("writeAtomically", path);
        inner_.writeAtomically(path, data, mode);
    }
    void writeUserFile(const std::filesystem::path& path, std::string_view data) override {
        change("writeUserFile", path);
        inner_.writeUserFile(path, data);
    }
    std::vector<std::string> listDirectory(const std::filesystem::path& path) override {
        check("listDirectory", path);
        return inner_.listDirectory(path);
    }
    std::unique_ptr<WritableFile> createExclusive(const std::filesystem::path& path, mode_t mode) override {
        change("createExclusive", path);
        return inner_.createExclusive(path, mode);
    }
    std::unique_ptr<ReadableFile> openForReading(const std::filesystem::path& path) override {
        check("openForReading", path);
        return inner_.openForReading(path);
    }
    std::filesystem::path canonicalPath(const std::filesystem::path& path) override {
        check("canonicalPath", path);
        return inner_.canonicalPath(path);
    }

private:
    void change(const std::string& operation, const std::filesystem::path& path) {
        std::function<void(const std::string&, const std::filesystem::path&)> action;
        {
            std::lock_guard lock(mutex_);
            action = beforeChange_;
        }
        if (action) {
            action(operation, path);
        }
        check(operation, path);
    }

    void check(const std::string& operation, const std::filesystem::path& path) {
        std::function<void()> action;
        {
            std::lock_guard lock(mutex_);
            const auto planned = actions_.find({operation, path.filename().string()});
            if (planned != actions_.end()) {
                action = planned->second;
            }
        }
        if (action) {
            action();
        }
        std::lock_guard lock(mutex_);
        const auto found = faults_.find({operation, path.filename().string()});
        if (found == faults_.end()) {
            return;
        }
        if (found->second.passing > 0) {
            --found->second.passing;
            return;
        }
        throw FileSystemError(operation, path, found->second.errorNumber);
    }

    FileSystem& inner_;
    std::mutex mutex_;
    struct Fault {
        int errorNumber = EIO;
        int passing = 0;
    };
    std::map<std::pair<std::string, std::string>, Fault> faults_;
    std::map<std::pair<std::string, std::string>, std::function<void()>> actions_;
    std::function<void(const std::string&, const std::filesystem::path&)> beforeChange_;
};

// A plain SQLite connection beside the program's own, for building odd files and for
// holding locks.
class RawConnection {
public:
    explicit RawConnection(const std::filesystem::path& path) {
        if (sqlite3_open(path.c_str(), &handle_) != SQLITE_OK) {
            sqlite3_close(handle_);
            throw std::runtime_error("cannot open " + path.string());
        }
    }
    ~RawConnection() { sqlite3_close(handle_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    void exec(const std::string& sql) {
        char* error = nullptr;
        if (sqlite3_exec(handle_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error != nullptr ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error(message + " in " + sql);
        }
    }

    // Column 0 of every row, as text.
    std::vector<std::string> column(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(handle_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            throw std::runtime_error(std::string(sqlite3_errmsg(handle_)) + " in " + sql);
        }
        std::vector<std::string> values;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(statement, 0);
            values.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "NULL");
        }
        sqlite3_finalize(statement);
        return values;
    }

private:
    sqlite3* handle_ = nullptr;
};

inline mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return 0;
    }
    return info.st_mode & 07777;
}

// The regular files directly in `folder` with their modes.
inline std::map<std::string, mode_t> filesIn(const std::filesystem::path& folder) {
    std::map<std::string, mode_t> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[entry.path().filename().string()] = modeOf(entry.path());
        }
    }
    return files;
}

// Whether each file matches exactly one of the patterns with the mode given there, and
// each pattern exactly one file. The text tells what differs.
inline std::string compareFiles(const std::map<std::string, mode_t>& files,
                                const std::vector<std::pair<std::string, mode_t>>& expected) {
    std::string problems;
    std::set<std::string> matched;
    for (const auto& [pattern, mode] : expected) {
        const std::regex expression(pattern);
        int count = 0;
        for (const auto& [name, actualMode] : files) {
            if (!std::regex_match(name, expression)) {
                continue;
            }
            ++count;
            matched.insert(name);
            if (actualMode != mode) {
                problems += fmt::format("{} has mode {:o}, not {:o}; ", name, actualMode, mode);
            }
        }
        if (count != 1) {
            problems += fmt::format("{} files match {}; ", count, pattern);
        }
    }
    for (const auto& [name, mode] : files) {
        if (!matched.contains(name)) {
            problems += fmt::format("unexpected {}; ", name);
        }
    }
    return problems;
}

enum class Backend { none, json, sqlite };

// A support folder to build starting situations in, and the coordinator that meets them.
class StartupFiles {
public:
    StartupFiles() : support(folder.path()), images(support / "Images"), qrCodes(support / "QRCodes") {
        std::filesystem::create_directories(images);
        std::filesystem::create_directories(qrCodes);
    }

    DatabasePersistenceCoordinator& makeCoordinator() {
        // No wait for locks: a locked database must fail at once, not after 5 seconds.
        coordinator = std::make_unique<DatabasePersistenceCoordinator>(
            support / "database.json", std::nullopt,
            DatabasePersistenceCoordinator::Services{
                [path = support] { return path; }, faults, clock, uuids, executor, std::chrono::milliseconds(0),
                [this](DiagnosticLogLevel, DiagnosticLogCategory category, std::string_view message) {
                    const std::lock_guard lock(logMutex);
                    loggedLines.push_back(std::string(rawValue(category)) + " " + std::string(message));
                }});
        return *coordinator;
    }

    // What the coordinators logged, each line "<category> <message>".
    std::vector<std::string> logLines() {
        const std::lock_guard lock(logMutex);
        return loggedLines;
    }

    std::filesystem::path file(std::string_view name) const { return support / std::string(name); }

    // A sound database of `count` text records and no backup.
    void writeDatabase(const std::filesystem::path& path, int count) {
        SQLiteDatabaseStore store(path, images, qrCodes, posix, clock, uuids);
        store.open();
        PersistentDatabase document;
        for (int n = 1; n <= count; ++n) {
            document.records.emplace_back(textRecord(static_cast<std::uint64_t>(n)));
        }
        store.performMigration(document);
        store.close();
    }

    // A database whose last page is overwritten, so that the integrity check fails while
    // the file still opens.
    void writeDamagedDatabase(const std::filesystem::path& path) {
        writeDatabase(path, 1);
        {
            RawConnection raw(path);
            raw.exec("CREATE TABLE filler (n INTEGER, body TEXT)");
            raw.exec("WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 300) "
                     "INSERT INTO filler SELECT n, printf('%.200c', 'a') FROM k");
        }
        const std::uintmax_t pageSize = 4096;
        const std::uintmax_t lastPage = std::filesystem::file_size(path) / pageSize - 1;
        std::fstream stream(path, std::ios::in | std::ios::out | std::ios::binary);
        stream.seekp(static_cast<std::streamoff>(lastPage * pageSize + 16));
        const std::string garbage(200, '\x7F');
        stream.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }

    // Bytes SQLite does not take for a database.
    void writeJunk(const std::filesystem::path& path) {
        writeBytes(path, std::string(8192, 'Z'));
        std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }

    // "database.json" and its backup with `count` records, both at `mode`.
    void writeJSON(int count, std::filesystem::perms mode) {
        PersistentDatabase document;
        for (int n = 1; n <= count; ++n) {
            document.records.emplace_back(textRecord(static_cast<std::uint64_t>(100 + n)));
        }
        JSONDatabaseStore(file("database.json"), posix, clock, uuids).save(document);
        std::filesystem::permissions(file("database.json"), mode);
        std::filesystem::permissions(file("database.json.bak"), mode);
    }

    // Remembers the bytes of a file that must come through the start-up unchanged.
    void remember(std::string_view name) { remembered[std::string(name)] = readBytes(file(name)); }

    Backend backend() {
        if (coordinator->isUsingSQLite()) {
            return Backend::sqlite;
        }
        try {
            coordinator->verifyCounts(-1, -1, -1);
        } catch (...) {
            if (isNotInitialized(std::current_exception())) {
                return Backend::none;
            }
        }
        return Backend::json;
    }

    bool writesRefused() { return DatabasePersistenceCoordinatorTestAccess::writesRefused(*coordinator); }

    TemporaryFolder folder;
    std::filesystem::path support;
    std::filesystem::path images;
    std::filesystem::path qrCodes;
    PosixFileSystem posix;
    PathFaultFileSystem faults{posix};
    ManualClock clock;
    SequentialUuidSource uuids{1000};
    ManualExecutor executor;
    std::map<std::string, std::string> remembered;
    std::mutex logMutex;
    std::vector<std::string> loggedLines;
    // Another process's connection; closed as soon as the start-up is over.
    std::unique_ptr<RawConnection> otherProcess;
    std::unique_ptr<DatabasePersistenceCoordinator> coordinator;
};

} // namespace tavrilune::testing
