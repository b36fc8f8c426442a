#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace tavrilune {

// A failure of the SQLite store. Where SQLite itself reported the failure, the error
// also carries its extended result code, so that a caller can tell a damaged file from
// a busy or full one; the code is detail for diagnosis and takes no part in equality.
class SQLiteDatabaseError : public std::runtime_error {
public:
    enum class Case {
        openFailed,
        sqlFailed,
        invalidRow,
        recordRejected,
        migrationVerificationFailed,
        unsupportedSchema,
        transactionFailed,
    };

    static SQLiteDatabaseError openFailed(std::string message, std::optional<int> resultCode = std::nullopt);
    // `systemErrorNumber` is the errno SQLite met behind an I/O error, when it gave one.
    static SQLiteDatabaseError sqlFailed(std::string message, std::optional<int> resultCode = std::nullopt,
                                         std::optional<int> systemErrorNumber = std::nullopt);
    static SQLiteDatabaseError invalidRow(std::string message);
    static SQLiteDatabaseError recordRejected(std::string message);
    static SQLiteDatabaseError migrationVerificationFailed(std::string message);
    static SQLiteDatabaseError unsupportedSchema(std::int64_t version);
    static SQLiteDatabaseError transactionFailed(std::string message);

    // The message every operation on a closed store fails with.
    static SQLiteDatabaseError notOpen();

    Case errorCase() const { return case_; }
    // Empty for unsupportedSchema.
    const std::string& message() const { return message_; }
    // The schema version of unsupportedSchema; 0 for the other cases.
    std::int64_t version() const { return version_; }
    // SQLite's extended result code, when SQLite reported the failure.
    std::optional<int> resultCode() const { return resultCode_; }
    // The operating system's error behind an I/O error (ENOSPC for a full disk).
    std::optional<int> systemErrorNumber() const { return systemErrorNumber_; }
    // Whether SQLite found the file damaged or not a database at all.
    bool isCorruption() const;

    // The user-facing sentence: the case's prefix directly followed by the message.
    std::string description() const { return what(); }

    friend bool operator==(const SQLiteDatabaseError& a, const SQLiteDatabaseError& b) {
        return a.case_ == b.case_ && a.message_ == b.message_ && a.version_ == b.version_;
    }

private:
    SQLiteDatabaseError(Case errorCase, std::string message, std::int64_t version, std::optional<int> resultCode);

    Case case_;
    std::string message_;
    std::int64_t version_;
    std::optional<int> resultCode_;
    std::optional<int> systemErrorNumber_;
};

} // namespace tavrilune
