#pragma once

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/storage/SQLiteDatabaseStore.h"
#include "core/support/Clock.h"
#include "core/support/FileSystem.h"
#include "core/support/Uuid.h"
#include "core/support/fake/ManualClock.h"
#include "core/support/fake/SequentialUuidSource.h"
#include "tests/support/TemporaryFolder.h"

namespace tavrilune::testing {

inline mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        ADD_FAILURE() << "no file at " << path;
        return 0;
    }
    return info.st_mode & 07777;
}

inline std::string readBytes(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A plain connection of the test's own, for building fixture files and looking at
// results without going through the store.
class RawDatabase {
public:
    explicit RawDatabase(const std::filesystem::path& path) {
        if (sqlite3_open(path.c_str(), &handle_) != SQLITE_OK) {
            throw std::runtime_error("cannot open " + path.string());
        }
    }
    ~RawDatabase() { sqlite3_close(handle_); }
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    void exec(const std::string& sql) {
        char* error = nullptr;
        if (sqlite3_exec(handle_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error != nullptr ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error(message + " in " + sql);
        }
    }

    // Every row of the result, each column as text ("NULL" for NULL).
    std::vector<std::vector<std::string>> rows(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(handle_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            throw std::runtime_error(std::string(sqlite3_errmsg(handle_)) + " in " + sql);
        }
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(statement, sqlite3_finalize);
        std::vector<std::vector<std::string>> result;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                const auto* text = sqlite3_column_text(statement, column);
                row.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "NULL");
            }
            result.push_back(std::move(row));
        }
        return result;
    }

    std::string value(const std::string& sql) {
        const auto result = rows(sql);
        if (result.empty() || result.front().empty()) {
            throw std::runtime_error("no value from " + sql);
        }
        return result.front().front();
    }

private:
    sqlite3* handle_ = nullptr;
};

// Overwrites `count` bytes of page `page` (1-based) of a closed database file.
inline void overwritePage(const std::filesystem::path& path, std::int64_t page, std::int64_t pageSize,
                          std::size_t count, char fill) {
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp((page - 1) * pageSize);
    const std::string garbage(count, fill);
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
}

// A store on "database.sqlite3" in a fresh folder, with the real file system, a
// manual clock and predictable identifiers.
class StoreFixture : public ::testing::Test {
protected:
    std::filesystem::path folder() const { return temporary_.path() / "support"; }
    std::filesystem::path databasePath() const { return folder() / "database.sqlite3"; }

    std::unique_ptr<SQLiteDatabaseStore> makeStore(FileSystem& fileSystem) {
        return std::make_unique<SQLiteDatabaseStore>(databasePath(), folder() / "Images", folder() / "QRCodes",
                                                     fileSystem, clock_, uuids_);
    }
    std::unique_ptr<SQLiteDatabaseStore> makeStore() { return makeStore(posix_); }

    // Names in the support folder, sorted.
    std::vector<std::string> folderEntries() { return posix_.listDirectory(folder()); }

    TemporaryFolder temporary_;
    PosixFileSystem posix_;
    ManualClock clock_;
    SequentialUuidSource uuids_;
};

} // namespace tavrilune::testing
