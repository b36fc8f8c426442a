#include "core/storage/SQLiteDatabaseError.h"

#include <utility>

#include <fmt/format.h>
#include <sqlite3.h>

namespace tavrilune {

namespace {

std::string describe(SQLiteDatabaseError::Case errorCase, const std::string& message, std::int64_t version) {
    using Case = SQLiteDatabaseError::Case;
    switch (errorCase) {
    case Case::openFailed: return "无法打开 SQLite 数据库：" + message;
    case Case::sqlFailed: return "SQLite 操作失败：" + message;
    case Case::invalidRow: return "SQLite 数据行无效：" + message;
    case Case::recordRejected: return "记录未写入：" + message;
    case Case::migrationVerificationFailed: return "SQLite 迁移校验失败：" + message;
    case Case::unsupportedSchema: return fmt::format("SQLite 数据库版本 {} 不受支持。", version);
    case Case::transactionFailed: return "SQLite 事务失败：" + message;
    }
    return message;
}

} // namespace

SQLiteDatabaseError::SQLiteDatabaseError(Case errorCase, std::string message, std::int64_t version,
                                         std::optional<int> resultCode)
    : std::runtime_error(describe(errorCase, message, version)),
      case_(errorCase),
      message_(std::move(message)),
      version_(version),
      resultCode_(resultCode) {}

SQLiteDatabaseError SQLiteDatabaseError::openFailed(std::string message, std::optional<int> resultCode) {
    return {Case::openFailed, std::move(message), 0, resultCode};
}

SQLiteDatabaseError SQLiteDatabaseError::sqlFailed(std::string message, std::optional<int> resultCode,
                                                   std::optional<int> systemErrorNumber) {
    SQLiteDatabaseError error{Case::sqlFailed, std::move(message), 0, resultCode};
    error.systemErrorNumber_ = systemErrorNumber;
    return error;
}

SQLiteDatabaseError SQLiteDatabaseError::invalidRow(std::string message) {
    return {Case::invalidRow, std::move(message), 0, std::nullopt};
}

SQLiteDatabaseError SQLiteDatabaseError::recordRejected(std::string message) {
    return {Case::recordRejected, std::move(message), 0, std::nullopt};
}

SQLiteDatabaseError SQLiteDatabaseError::migrationVerificationFailed(std::string message) {
    return {Case::migrationVerificationFailed, std::move(message), 0, std::nullopt};
}

SQLiteDatabaseError SQLiteDatabaseError::unsupportedSchema(std::int64_t version) {
    return {Case::unsupportedSchema, std::string(), version, std::nullopt};
}

SQLiteDatabaseError SQLiteDatabaseError::transactionFailed(std::string message) {
    return {Case::transactionFailed, std::move(message), 0, std::nullopt};
}

SQLiteDatabaseError SQLiteDatabaseError::notOpen() { return openFailed("数据库尚未打开"); }

bool SQLiteDatabaseError::isCorruption() const {
    if (!resultCode_) {
        return false;
    }
    const int primary = *resultCode_ & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

} // namespace tavrilune
