#include "core/storage/SQLiteStatement.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <fmt/format.h>
#include <sqlite3.h>

#include "core/storage/SQLiteDatabaseError.h"
#include "core/support/Text.h"

namespace tavrilune {

namespace {

std::string connectionMessage(sqlite3* connection) {
    if (connection == nullptr) {
        return "database unavailable";
    }
    const char* message = sqlite3_errmsg(connection);
    return message != nullptr ? message : "unknown error";
}

// Where the first byte outside ASCII is, eight bytes at a time.
std::size_t asciiPrefixLength(std::string_view text) {
    std::size_t offset = 0;
    for (; offset + 8 <= text.size(); offset += 8) {
        std::uint64_t chunk = 0;
        std::memcpy(&chunk, text.data() + offset, 8);
        if ((chunk & 0x8080808080808080ULL) != 0) {
            break;
        }
    }
    while (offset < text.size() && static_cast<unsigned char>(text[offset]) < 0x80) {
        ++offset;
    }
    return offset;
}

std::string decodeText(const unsigned char* bytes, int count) {
    if (bytes == nullptr || count <= 0) {
        return {};
    }
    std::string_view raw(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
    // Most stored text is ASCII, which needs no closer look; the rest starts on a
    // character boundary.
    if (Text::isValidUtf8(raw.substr(asciiPrefixLength(raw)))) {
        return std::string(raw);
    }
    return Text::toUtf8(Text::toUtf32(raw));
}

std::vector<std::uint8_t> copyBlob(const void* bytes, int count) {
    if (bytes == nullptr || count <= 0) {
        return {};
    }
    const auto* begin = static_cast<const std::uint8_t*>(bytes);
    return std::vector<std::uint8_t>(begin, begin + count);
}

// Swift-like reading of a real number: no surrounding white space, the whole text used.
std::optional<double> parseReal(const std::string& text) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())) != 0) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

// ---------------------------------------------------------------------------------------
// SQLiteBinding

SQLiteBinding SQLiteBinding::optionalText(std::optional<std::string> value) {
    if (!value) {
        return SQLiteBinding(Null{});
    }
    return text(std::move(*value));
}

SQLiteBinding SQLiteBinding::optionalDouble(std::optional<double> value) {
    if (!value) {
        return SQLiteBinding(Null{});
    }
    return doubleValue(*value);
}

// ---------------------------------------------------------------------------------------
// SQLiteText

namespace SQLiteText {

std::string shortestRealText(double value) {
    std::string text = fmt::format("{}", value);
    if (text.find_first_of(".eEn") == std::string::npos) {
        text += ".0";
    }
    return text;
}

std::optional<std::int64_t> parseInteger(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    // Accumulate towards the negative side, which holds one more value than the positive.
    std::int64_t value = 0;
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        const int digit = c - '0';
        if (value < (lowest + digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 - digit;
    }
    if (negative) {
        return value;
    }
    if (value == lowest) {
        return std::nullopt;
    }
    return -value;
}

} // namespace SQLiteText

// ---------------------------------------------------------------------------------------
// SQLiteRow

const SQLiteRow::Cell* SQLiteRow::cell(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= cells.size()) {
        return nullptr;
    }
    return &cells[static_cast<std::size_t>(index)];
}

bool SQLiteRow::isAbsent(int index) const {
    const Cell* found = cell(index);
    return found == nullptr || std::holds_alternative<Null>(*found);
}

std::string SQLiteRow::text(int index) const {
    const Cell* found = cell(index);
    if (found == nullptr) {
        return {};
    }
    if (const auto* value = std::get_if<std::string>(found)) {
        return *value;
    }
    if (const auto* value = std::get_if<std::int64_t>(found)) {
        return std::to_string(*value);
    }
    if (const auto* value = std::get_if<double>(found)) {
        return SQLiteText::shortestRealText(*value);
    }
    return {};
}

std::int64_t SQLiteRow::int64(int index) const {
    const Cell* found = cell(index);
    if (found == nullptr) {
        return 0;
    }
    if (const auto* value = std::get_if<std::string>(found)) {
        return SQLiteText::parseInteger(*value).value_or(0);
    }
    if (const auto* value = std::get_if<std::int64_t>(found)) {
        return *value;
    }
    if (const auto* value = std::get_if<double>(found)) {
        // 2^63 is exactly representable; anything at or beyond it, or NaN, does not fit.
        constexpr double limit = 9223372036854775808.0;
        if (!(std::abs(*value) < limit)) {
            return 0;
        }
        return static_cast<std::int64_t>(*value);
    }
    return 0;
}

Date SQLiteRow::date(int index) const {
    const Cell* found = cell(index);
    if (found == nullptr) {
        return Date::distantPast();
    }
    if (const auto* value = std::get_if<std::string>(found)) {
        return Date::fromSecondsSince1970(parseReal(*value).value_or(0));
    }
    if (const auto* value = std::get_if<std::int64_t>(found)) {
        return Date::fromSecondsSince1970(static_cast<double>(*value));
    }
    if (const auto* value = std::get_if<double>(found)) {
        return Date::fromSecondsSince1970(*value);
    }
    return Date::distantPast();
}

std::optional<std::string> SQLiteRow::optionalText(int index) const {
    if (isAbsent(index)) {
        return std::nullopt;
    }
    return text(index);
}

std::optional<Date> SQLiteRow::optionalDate(int index) const {
    if (isAbsent(index)) {
        return std::nullopt;
    }
    return date(index);
}

// ---------------------------------------------------------------------------------------
// SQLiteStatement

SQLiteStatement::SQLiteStatement(sqlite3* connection, std::string_view sql) : connection_(connection) {
    if (connection_ == nullptr) {
        throw SQLiteDatabaseError::notOpen();
    }
    const int result = sqlite3_prepare_v2(connection_, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr);
    if (result != SQLITE_OK) {
        sqlite3_finalize(statement_);
        statement_ = nullptr;
        fail(result);
    }
}

SQLiteStatement::~SQLiteStatement() { sqlite3_finalize(statement_); }

void SQLiteStatement::fail(int resultCode) const {
    // An I/O error says no more than that; the errno behind it tells a full disk.
    std::optional<int> systemError;
    if ((resultCode & 0xFF) == SQLITE_IOERR && sqlite3_system_errno(connection_) != 0) {
        systemError = sqlite3_system_errno(connection_);
    }
    throw SQLiteDatabaseError::sqlFailed(connectionMessage(connection_), resultCode, systemError);
}

void SQLiteStatement::reset() {
    // The result repeats the last step's failure, which that step has reported already.
    (void)sqlite3_reset(statement_);
}

void SQLiteStatement::bind(const std::vector<SQLiteBinding>& bindings) {
    int index = 0;
    for (const SQLiteBinding& binding : bindings) {
        ++index;
        const SQLiteBinding::Value& value = binding.value();
        int result = SQLITE_OK;
        if (std::holds_alternative<SQLiteBinding::Null>(value)) {
            result = sqlite3_bind_null(statement_, index);
        } else if (const auto* text = std::get_if<std::string>(&value)) {
            result = sqlite3_bind_text64(statement_, index, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
            result = sqlite3_bind_int64(statement_, index, *integer);
        } else if (const auto* real = std::get_if<double>(&value)) {
            result = sqlite3_bind_double(statement_, index, *real);
        } else if (const auto* blob = std::get_if<std::vector<std::uint8_t>>(&value)) {
            // A null pointer would bind NULL; an empty blob must stay a blob.
            result = blob->empty()
                         ? sqlite3_bind_zeroblob(statement_, index, 0)
                         : sqlite3_bind_blob64(statement_, index, blob->data(), blob->size(), SQLITE_TRANSIENT);
        }
        if (result != SQLITE_OK) {
            fail(result);
        }
    }
}

bool SQLiteStatement::step() {
    if (statement_ == nullptr) {
        return false; // the text held no statement, only white space or comments
    }
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) {
        return true;
    }
    if (result == SQLITE_DONE) {
        return false;
    }
    fail(result);
}

std::optional<std::vector<std::uint8_t>> SQLiteStatement::columnBlob(int column) const {
    const void* bytes = sqlite3_column_blob(statement_, column);
    if (bytes == nullptr) {
        return std::nullopt;
    }
    return copyBlob(bytes, sqlite3_column_bytes(statement_, column));
}

SQLiteRow::Cell SQLiteStatement::cell(int column) const {
    switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_INTEGER: return static_cast<std::int64_t>(sqlite3_column_int64(statement_, column));
    case SQLITE_FLOAT: return sqlite3_column_double(statement_, column);
    case SQLITE_BLOB: {
        const void* bytes = sqlite3_column_blob(statement_, column);
        return copyBlob(bytes, sqlite3_column_bytes(statement_, column));
    }
    case SQLITE_NULL: return SQLiteRow::Null{};
    default: {
        const unsigned char* bytes = sqlite3_column_text(statement_, column);
        return decodeText(bytes, sqlite3_column_bytes(statement_, column));
    }
    }
}

SQLiteRow SQLiteStatement::row() const {
    SQLiteRow row;
    const int count = sqlite3_column_count(statement_);
    row.cells.reserve(static_cast<std::size_t>(count));
    for (int column = 0; column < count; ++column) {
        row.cells.push_back(cell(column));
    }
    return row;
}

int SQLiteStatement::columnType(int column) const { return sqlite3_column_type(statement_, column); }

std::int64_t SQLiteStatement::columnInt64(int column) const { return sqlite3_column_int64(statement_, column); }

double SQLiteStatement::columnDouble(int column) const { return sqlite3_column_double(statement_, column); }

std::string_view SQLiteStatement::columnTextBytes(int column) const {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    if (bytes == nullptr) {
        return {};
    }
    return std::string_view(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
}

} // namespace tavrilune
