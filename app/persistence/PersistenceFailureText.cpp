#include "app/persistence/PersistenceFailureText.h"

#include <system_error>

#include <fmt/format.h>

#include "core/diagnostics/DiagnosticLog.h"
#include "core/storage/JSONDatabaseStore.h"
#include "core/storage/PersistentDatabaseError.h"
#include "core/storage/SQLiteDatabaseError.h"
#include "core/support/FileSystem.h"
#include "core/support/Json.h"

namespace tavrilune {

namespace {

std::string_view caseName(SQLiteDatabaseError::Case errorCase) {
    using Case = SQLiteDatabaseError::Case;
    switch (errorCase) {
    case Case::openFailed: return "openFailed";
    case Case::sqlFailed: return "sqlFailed";
    case Case::invalidRow: return "invalidRow";
    case Case::recordRejected: return "recordRejected";
    case Case::migrationVerificationFailed: return "migrationVerificationFailed";
    case Case::unsupportedSchema: return "unsupportedSchema";
    case Case::transactionFailed: return "transactionFailed";
    }
    return "unknown";
}

} // namespace

std::string describeFailure(const std::exception_ptr& failure) {
    if (!failure) {
        return "未知错误。";
    }
    try {
        std::rethrow_exception(failure);
    } catch (const PersistentDatabaseError&) {
        return JSONDatabaseStore::describe(failure);
    } catch (const JsonDecodingError&) {
        return JSONDatabaseStore::describe(failure);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "未知错误。";
    }
}

std::string diagnosticFailureText(const std::exception_ptr& failure) {
    if (!failure) {
        return "unknown";
    }
    try {
        std::rethrow_exception(failure);
    } catch (const SQLiteDatabaseError& error) {
        const std::string text = error.message().empty() ? error.description() : error.message();
        if (const std::optional<int> code = error.resultCode()) {
            if (const std::optional<int> system = error.systemErrorNumber()) {
                return fmt::format("{}: {} (sqlite {}, errno {})", caseName(error.errorCase()), text, *code, *system);
            }
            return fmt::format("{}: {} (sqlite {})", caseName(error.errorCase()), text, *code);
        }
        return fmt::format("{}: {}", caseName(error.errorCase()), text);
    } catch (const FileSystemError& error) {
        // The user's home folder stays out of the log, as everywhere else in it.
        return fmt::format("{} {}: {} (errno {})", error.operation(), DiagnosticLogPolicy::pathForLog(error.path()),
                           std::generic_category().message(error.errorNumber()), error.errorNumber());
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "unknown";
    }
}

} // namespace tavrilune
