#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/support/Date.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tavrilune {

// One value bound to a statement parameter. Texts and blobs are copied at bind time;
// a text is bound with its byte length, so one that holds U+0000 is stored whole.
class SQLiteBinding {
public:
    struct Null {
        friend bool operator==(Null, Null) = default;
    };
    using Value = std::variant<Null, std::string, std::int64_t, double, std::vector<std::uint8_t>>;

    static SQLiteBinding text(std::string value) { return SQLiteBinding(std::move(value)); }
    // NULL when absent.
    static SQLiteBinding optionalText(std::optional<std::string> value);
    static SQLiteBinding int64(std::int64_t value) { return SQLiteBinding(value); }
    static SQLiteBinding doubleValue(double value) { return SQLiteBinding(value); }
    // NULL when absent.
    static SQLiteBinding optionalDouble(std::optional<double> value);
    // Empty data binds a zero-length blob, not NULL.
    static SQLiteBinding blob(std::vector<std::uint8_t> value) { return SQLiteBinding(std::move(value)); }

    const Value& value() const { return value_; }

    friend bool operator==(const SQLiteBinding&, const SQLiteBinding&) = default;

private:
    // Built in place: moving a whole variant trips a false uninitialised-use warning of
    // GCC 12.
    template <typename T>
    explicit SQLiteBinding(T value) : value_(std::in_place_type<T>, std::move(value)) {}

    Value value_;
};

// One result row, one cell per column, typed by the value's storage class.
struct SQLiteRow {
    struct Null {
        friend bool operator==(Null, Null) = default;
    };
    // null, text, integer, real, blob.
    using Cell = std::variant<Null, std::string, std::int64_t, double, std::vector<std::uint8_t>>;

    std::vector<Cell> cells;

    // A column beyond the row or holding NULL.
    bool isAbsent(int index) const;

    // An integer as its digits, a real in its shortest round-trip form with at least one
    // fraction digit ("2.0"); a blob, NULL or a missing column gives "".
    std::string text(int index) const;
    // A text with an optional sign and only decimal digits, else 0; a real truncated
    // toward zero (0 when it does not fit); a blob, NULL or missing column gives 0.
    std::int64_t int64(int index) const;
    // Seconds since 1970 from a number or a text that reads as one (0 when it does
    // not); a blob, NULL or missing column is the distant past.
    Date date(int index) const;

    // Absent columns give no value; present ones read as above.
    std::optional<std::string> optionalText(int index) const;
    std::optional<Date> optionalDate(int index) const;

    friend bool operator==(const SQLiteRow&, const SQLiteRow&) = default;

private:
    const Cell* cell(int index) const;
};

// A prepared statement, finalised when it goes out of scope. Every failure of SQLite is
// thrown as SQLiteDatabaseError::sqlFailed with the connection's message and the result
// code.
class SQLiteStatement {
public:
    SQLiteStatement(sqlite3* connection, std::string_view sql);
    ~SQLiteStatement();
    SQLiteStatement(const SQLiteStatement&) = delete;
    SQLiteStatement& operator=(const SQLiteStatement&) = delete;

    // Binds parameters 1, 2, ... in order.
    void bind(const std::vector<SQLiteBinding>& bindings);
    // Makes the statement ready to run again, its parameters kept until bound anew.
    void reset();
    // True when a row is ready, false when the statement has finished.
    bool step();
    // The current row; only after step() returned true.
    SQLiteRow row() const;
    // For scans that look at many rows and keep few: the column's storage class
    // (SQLITE_INTEGER ... SQLITE_NULL) and its bytes as SQLite hands them out as text,
    // undecoded and valid only until the next step.
    int columnType(int column) const;
    std::string_view columnTextBytes(int column) const;
    std::int64_t columnInt64(int column) const;
    double columnDouble(int column) const;
    // The bytes of one column of the current row as SQLite hands them out as a blob;
    // no value for NULL and for an empty blob, which SQLite reports alike.
    std::optional<std::vector<std::uint8_t>> columnBlob(int column) const;

private:
    [[noreturn]] void fail(int resultCode) const;
    SQLiteRow::Cell cell(int column) const;

    sqlite3* connection_;
    sqlite3_stmt* statement_ = nullptr;
};

namespace SQLiteText {

// "2.0", "0.1", "1e+16": the shortest decimal text that reads back as the same value,
// with a fraction digit added to an integral value.
std::string shortestRealText(double value);

// A decimal integer with an optional leading "+" or "-" and nothing else; no value when
// empty, when another character occurs or on overflow.
std::optional<std::int64_t> parseInteger(std::string_view text);

} // namespace SQLiteText

} // namespace tavrilune
