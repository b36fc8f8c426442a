#pragma once

#include <sqlite3.h>

#include <filesystem>

namespace tavrilune::testing {

// Another program's connection holding the database's lock until it goes.
class OtherProgramsLock {
public:
    explicit OtherProgramsLock(const std::filesystem::path& database) {
        sqlite3_open(database.c_str(), &connection_);
        sqlite3_exec(connection_, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr);
    }
    ~OtherProgramsLock() { sqlite3_close(connection_); }
    OtherProgramsLock(const OtherProgramsLock&) = delete;
    OtherProgramsLock& operator=(const OtherProgramsLock&) = delete;

private:
    sqlite3* connection_ = nullptr;
};

} // namespace tavrilune::testing
