#include "core/storage/SQLiteSalvage.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <sqlite3.h>

#include "core/storage/PersistentSettings.h"
#include "core/storage/SQLiteDatabaseError.h"
#include "core/storage/SQLiteDatabaseStore.h"
#include "core/storage/SQLiteRecordRows.h"
#include "core/storage/SQLiteStatement.h"
#include "core/support/Uuid.h"

namespace tavrilune::SQLiteSalvage {

namespace fs = std::filesystem;

namespace {

using Connection = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;

constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kHighest = std::numeric_limits<std::int64_t>::max();

// A row's checks beyond the table's own constraints: the store must be able to read it
// back, or one odd row would make every page that holds it unreadable.
using RowCheck = std::function<bool(const SQLiteRow&)>;

// Once a row the target lacked by its key is added: removes the rows the target holds
// under other keys that the new one stands for, and gives their keys.
using Displacement = std::function<std::vector<std::string>(SQLiteDatabaseStore&, const SQLiteRow&)>;

// The records on their way: every id the damaged file is known to hold, and those that
// went into the target as records it did not hold.
struct RecordLedger {
    std::set<std::string> named;
    std::set<std::string> added;
};

struct TableCopy {
    std::string_view table;
    std::string_view columns;
    // How many of the leading columns make up the table's primary key.
    std::size_t keyColumns;
    RowCheck check;
    // Rows added, and rows the target held otherwise (or under another key) and took over.
    std::int64_t* added;
    std::int64_t* updated;
    Displacement displace = {};
    RecordLedger* ledger = nullptr;
};

bool hasUuid(const SQLiteRow& row) { return Uuid::fromString(row.text(0)).has_value(); }

template <typename Mapping>
RowCheck readsAs(Mapping mapping) {
    return [mapping](const SQLiteRow& row) {
        try {
            (void)mapping(row);
            return true;
        } catch (const SQLiteDatabaseError&) {
            return false;
        }
    };
}

std::string uriPath(const fs::path& path) {
    std::string encoded;
    for (const unsigned char c : path.string()) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                           c == '-' || c == '_' || c == '.' || c == '~';
        encoded += plain ? std::string(1, static_cast<char>(c)) : fmt::format("%{:02X}", c);
    }
    return encoded;
}

bool hasLogBeside(const fs::path& damaged) {
    struct stat info {};
    return ::stat((damaged.string() + "-wal").c_str(), &info) == 0 && info.st_size > 0;
}

// Read-only. Committed frames in a log beside the file are read through it; without one
// the file is opened as immutable, which creates no side files and takes no locks.
Connection openDamaged(const fs::path& damaged) {
    const std::string uri = "file:" + uriPath(damaged) + (hasLogBeside(damaged) ? "?mode=ro" : "?mode=ro&immutable=1");
    sqlite3* handle = nullptr;
    const int result = sqlite3_open_v2(uri.c_str(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    Connection connection(handle, sqlite3_close_v2);
    if (result != SQLITE_OK) {
        return Connection(nullptr, sqlite3_close_v2);
    }
    sqlite3_extended_result_codes(handle, 1);
    // Lets SQLite read the schema of a file shorter than its header says, and page past
    // entries it would otherwise refuse as a whole; the connection cannot write anyway.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_WRITABLE_SCHEMA, 1, nullptr);
    return connection;
}

bool tableExists(sqlite3* connection, std::string_view table) {
    try {
        SQLiteStatement statement(connection, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
        statement.bind({SQLiteBinding::text(std::string(table))});
        return statement.step();
    } catch (const SQLiteDatabaseError&) {
        return false;
    }
}

SQLiteBinding binding(const SQLiteRow::Cell& cell) {
    return std::visit(
        [](const auto& value) -> SQLiteBinding {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, SQLiteRow::Null>) {
                return SQLiteBinding::optionalText(std::nullopt);
            } else if constexpr (std::is_same_v<T, std::string>) {
                return SQLiteBinding::text(value);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return SQLiteBinding::int64(value);
            } else if constexpr (std::is_same_v<T, double>) {
                return SQLiteBinding::doubleValue(value);
            } else {
                return SQLiteBinding::blob(value);
            }
        },
        cell);
}

// The rows of one table of the damaged file, in rowid order, past its damaged pages.
class DamagedTable {
public:
    DamagedTable(sqlite3* connection, const TableCopy& copy)
        : connection_(connection),
          scan_(fmt::format("SELECT rowid, {} FROM {} NOT INDEXED WHERE rowid >= ? ORDER BY rowid", copy.columns,
                            copy.table)),
          probe_(scan_ + " LIMIT 1") {}

    // Hands each row that reads whole to `body`, without its rowid.
    void forEachReadableRow(const std::function<void(const SQLiteRow&)>& body) {
        std::int64_t start = kLowest;
        for (;;) {
            try {
                SQLiteStatement scan(connection_, scan_);
                scan.bind({SQLiteBinding::int64(start)});
                while (scan.step()) {
                    SQLiteRow row = scan.row();
                    const std::int64_t rowid = row.int64(0);
                    row.cells.erase(row.cells.begin());
                    body(row);
                    if (rowid == kHighest) {
                        return;
                    }
                    start = rowid + 1;
                }
                return;
            } catch (const SQLiteDatabaseError&) {
                // A damaged page: go on after it.
            }
            const std::optional<std::int64_t> resume = nextReadableStart(start);
            if (!resume) {
                return;
            }
            start = *resume;
        }
    }

private:
    // Whether the first row from `start` on reads whole (or there is none). A seek to a
    // rowid stored on a damaged page fails, whichever row it would find.
    bool readsFrom(std::int64_t start) {
        try {
            SQLiteStatement probe(connection_, probe_);
            probe.bind({SQLiteBinding::int64(start)});
            (void)probe.step();
            return true;
        } catch (const SQLiteDatabaseError&) {
            return false;
        }
    }

    // The smallest start after `failed` from which the scan reads again: first a step
    // that doubles, then halving back, so that a damaged stretch costs a few dozen probes
    // however many rowids it spans. None when nothing after it reads.
    std::optional<std::int64_t> nextReadableStart(std::int64_t failed) {
        std::int64_t bad = failed;
        std::int64_t gap = 1;
        std::int64_t good = 0;
        for (;;) {
            if (bad == kHighest) {
                return std::nullopt;
            }
            const std::int64_t candidate = bad > kHighest - gap ? kHighest : bad + gap;
            if (readsFrom(candidate)) {
                good = candidate;
                break;
            }
            bad = candidate;
            gap = gap > kHighest / 2 ? kHighest : gap * 2;
        }
        while (good - bad > 1) {
            const std::int64_t middle = bad + (good - bad) / 2;
            (readsFrom(middle) ? good : bad) = middle;
        }
        return good;
    }

    sqlite3* connection_;
    std::string scan_;
    std::string probe_;
};

// Settings the store could not read back would stand in for the user's own.
bool hasDecodableSettings(const SQLiteRow& row) {
    const auto* payload = std::get_if<std::vector<std::uint8_t>>(&row.cells.at(1));
    if (payload == nullptr) {
        return false;
    }
    try {
        (void)PersistentSettings::decode(
            std::string_view(reinterpret_cast<const char*>(payload->data()), payload->size()));
        return true;
    } catch (...) {
        return false;
    }
}

// The store merges records by content: a record the target holds under another id with
// the same content is the earlier state of the one the damaged file holds.
std::vector<std::string> displaceEarlierRecordOfSameContent(SQLiteDatabaseStore& target, const SQLiteRow& row) {
    constexpr int contentHashColumn = 8;
    const std::vector<SQLiteBinding> bindings = {SQLiteBinding::text(row.text(contentHashColumn)),
                                                 SQLiteBinding::text(row.text(0))};
    std::vector<std::string> earlier =
        target.queryRows("SELECT id FROM clipboard_records WHERE content_hash = ? AND id <> ?", bindings,
                         [](const SQLiteRow& found) { return found.text(0); });
    if (!earlier.empty()) {
        target.execute("DELETE FROM clipboard_records WHERE content_hash = ? AND id <> ?", bindings);
    }
    return earlier;
}

bool isNumber(const SQLiteRow::Cell& cell) {
    if (const auto* real = std::get_if<double>(&cell)) {
        return std::isfinite(*real);
    }
    return std::holds_alternative<std::int64_t>(cell);
}

// Whether the cells of a record row (in recordColumns order) agree with each other as the
// store writes them: dates are numbers and the text has the size the row gives it. Cells
// read past a damaged page, or a text that was not UTF-8 and reads with stand-ins, do not.
bool isWholeRecord(const SQLiteRow& row) {
    constexpr int textColumn = 3;
    constexpr int createdColumn = 9;
    constexpr int lastUsedColumn = 10;
    constexpr int textBytesColumn = 11;
    constexpr int favoritedColumn = 14;
    if (row.cells.size() <= favoritedColumn || !isNumber(row.cells[createdColumn])) {
        return false;
    }
    for (const int column : {lastUsedColumn, favoritedColumn}) {
        if (!row.isAbsent(column) && !isNumber(row.cells[column])) {
            return false;
        }
    }
    const SQLiteRow::Cell& text = row.cells[textColumn];
    std::int64_t textBytes = 0;
    if (const auto* characters = std::get_if<std::string>(&text)) {
        textBytes = static_cast<std::int64_t>(characters->size());
    } else if (!std::holds_alternative<SQLiteRow::Null>(text)) {
        return false;
    }
    const auto* stored = std::get_if<std::int64_t>(&row.cells[textBytesColumn]);
    return stored != nullptr && *stored == textBytes;
}

// Every id one index of the damaged file still gives, read from both ends so that a bad
// page in the middle hides only its own entries.
void collectIndexedIDs(sqlite3* connection, std::string_view index, std::string_view order, std::string_view reverse,
                       std::set<std::string>& ids) {
    for (const std::string_view direction : {order, reverse}) {
        try {
            SQLiteStatement scan(connection, fmt::format("SELECT id FROM clipboard_records INDEXED BY {} ORDER BY {}",
                                                         index, direction));
            while (scan.step()) {
                ids.insert(scan.row().text(0));
            }
        } catch (const SQLiteDatabaseError&) {
            // The entries before the bad page are in; the other direction reads those after it.
        }
    }
}

std::set<std::string> indexedRecordIDs(sqlite3* connection) {
    std::set<std::string> ids;
    collectIndexedIDs(connection, "clipboard_created_idx", "created_at DESC, id DESC", "created_at ASC, id ASC", ids);
    collectIndexedIDs(connection, "clipboard_kind_created_idx", "kind, created_at DESC, id DESC",
                      "kind DESC, created_at ASC, id ASC", ids);
    collectIndexedIDs(connection, "sqlite_autoindex_clipboard_records_1", "id ASC", "id DESC", ids);
    return ids;
}

// The names of a column list such as "id, name".
std::vector<std::string> columnNames(std::string_view columns) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= columns.size()) {
        const std::size_t comma = std::min(columns.find(',', start), columns.size());
        std::string_view name = columns.substr(start, comma - start);
        while (!name.empty() && name.front() == ' ') {
            name.remove_prefix(1);
        }
        names.emplace_back(name);
        start = comma + 1;
    }
    return names;
}

// "INSERT … ON CONFLICT(key) DO UPDATE SET c = excluded.c, …": an update keeps the row,
// so the folder memberships that point at a record stay with it.
std::string upsertStatement(const TableCopy& copy) {
    const std::vector<std::string> names = columnNames(copy.columns);
    const auto keyEnd = names.begin() + static_cast<std::ptrdiff_t>(copy.keyColumns);
    std::vector<std::string> assignments;
    for (auto name = keyEnd; name != names.end(); ++name) {
        assignments.push_back(fmt::format("{0} = excluded.{0}", *name));
    }
    const std::string onConflict =
        assignments.empty() ? "DO NOTHING" : fmt::format("DO UPDATE SET {}", fmt::join(assignments, ", "));
    return fmt::format("INSERT INTO {}({}) VALUES({}) ON CONFLICT({}) {}", copy.table, copy.columns,
                       fmt::join(std::vector<std::string>(names.size(), "?"), ", "),
                       fmt::join(names.begin(), keyEnd, ", "), onConflict);
}

// The target's row with the same key.
std::string selectByKey(const TableCopy& copy) {
    const std::vector<std::string> names = columnNames(copy.columns);
    std::vector<std::string> conditions;
    for (std::size_t index = 0; index < copy.keyColumns; ++index) {
        conditions.push_back(names[index] + " = ?");
    }
    return fmt::format("SELECT {} FROM {} WHERE {}", copy.columns, copy.table, fmt::join(conditions, " AND "));
}

std::vector<SQLiteBinding> bindingsOf(const std::vector<SQLiteRow::Cell>& cells) {
    std::vector<SQLiteBinding> bindings;
    bindings.reserve(cells.size());
    for (const SQLiteRow::Cell& cell : cells) {
        bindings.push_back(binding(cell));
    }
    return bindings;
}

// Whether a row that displaced `displaced` stands for a record the target did not hold:
// it did when all it displaced were records this salvage had just added.
bool addsARecord(const std::vector<std::string>& displaced, RecordLedger* ledger) {
    if (displaced.empty()) {
        return true;
    }
    if (ledger == nullptr) {
        return false;
    }
    const bool allJustAdded = std::all_of(displaced.begin(), displaced.end(),
                                          [&](const std::string& id) { return ledger->added.contains(id); });
    if (allJustAdded) {
        for (const std::string& id : displaced) {
            ledger->added.erase(id);
        }
    }
    return allJustAdded;
}

// One row of the damaged file into the target, unless the target holds it already.
void carryRow(SQLiteDatabaseStore& target, const TableCopy& copy, const std::string& select, const std::string& upsert,
              const SQLiteRow& row) {
    if (copy.ledger != nullptr) {
        copy.ledger->named.insert(row.text(0));
    }
    if (copy.check && !copy.check(row)) {
        return;
    }
    const std::vector<SQLiteBinding> bindings = bindingsOf(row.cells);
    const std::vector<SQLiteBinding> key(bindings.begin(),
                                         bindings.begin() + static_cast<std::ptrdiff_t>(copy.keyColumns));
    const std::vector<SQLiteRow> held = target.queryRows(select, key);
    if (!held.empty() && held.front() == row) {
        return;
    }
    try {
        target.execute(upsert, bindings);
        const bool isNew =
            held.empty() &&
            addsARecord(copy.displace ? copy.displace(target, row) : std::vector<std::string>(), copy.ledger);
        if (isNew && copy.ledger != nullptr) {
            copy.ledger->added.insert(row.text(0));
        }
        ++*(isNew ? copy.added : copy.updated);
    } catch (const SQLiteDatabaseError& error) {
        // A constraint the row breaks leaves it out; anything else means the target
        // itself cannot be written.
        if ((error.resultCode().value_or(0) & 0xFF) != SQLITE_CONSTRAINT) {
            throw;
        }
    }
}

} // namespace

bool hasReadableSchema(const fs::path& damaged) {
    const Connection connection = openDamaged(damaged);
    if (!connection) {
        return false;
    }
    for (const std::string_view table :
         {"clipboard_records", "todos", "qr_codes", "clipboard_groups", "settings", "metadata"}) {
        if (tableExists(connection.get(), table)) {
            return true;
        }
    }
    return false;
}

SQLiteSalvageReport copyReadableRows(const fs::path& damaged, SQLiteDatabaseStore& target) {
    SQLiteSalvageReport report;
    const Connection connection = openDamaged(damaged);
    if (!connection) {
        return report;
    }
    std::int64_t settingsRows = 0;
    std::int64_t metadataRows = 0;
    // Counted again from what the target holds at the end.
    std::int64_t recordRows = 0;
    RecordLedger ledger;
    // Folders and records before their members: a member whose folder or record is gone
    // fails its foreign key and stays behind.
    const std::array<TableCopy, 7> tables = {{
        {"metadata", "key, value", 1, {}, &metadataRows, &metadataRows},
        {"settings", "id, payload, updated_at", 1, hasDecodableSettings, &settingsRows, &settingsRows},
        {"clipboard_records", SQLiteRecordRows::recordColumns, 1,
         [readable = readsAs(SQLiteRecordRows::recordRow)](const SQLiteRow& row) {
             return isWholeRecord(row) && readable(row);
         },
         &recordRows, &report.updatedRows, displaceEarlierRecordOfSameContent, &ledger},
        {"clipboard_groups", "id, name, color_index, created_at, updated_at", 1, hasUuid, &report.groups,
         &report.updatedRows},
        {"clipboard_group_members", "group_id, record_id, added_at", 2, {}, &report.memberships, &report.updatedRows},
        {"todos",
         "id, title, detail, is_completed, category_path, external_link, priority, due_date, source_record_id, "
         "created_at",
         1, readsAs(SQLiteRecordRows::todoItem), &report.todos, &report.updatedRows},
        {"qr_codes", "id, content, image_path, source_record_id, created_at", 1,
         readsAs(SQLiteRecordRows::qrCodeRecord), &report.qrCodes, &report.updatedRows},
    }};

    target.transaction([&] {
        for (const TableCopy& copy : tables) {
            if (!tableExists(connection.get(), copy.table)) {
                continue;
            }
            const std::string select = selectByKey(copy);
            const std::string upsert = upsertStatement(copy);
            DamagedTable(connection.get(), copy).forEachReadableRow([&](const SQLiteRow& row) {
                carryRow(target, copy, select, upsert, row);
            });
        }
        const std::set<std::string> indexed = indexedRecordIDs(connection.get());
        ledger.named.insert(indexed.begin(), indexed.end());
        std::set<std::string> present;
        target.forEachRow("SELECT id FROM clipboard_records", {},
                          [&](const SQLiteRow& row) { present.insert(row.text(0)); });
        for (const std::string& id : ledger.added) {
            report.records += present.contains(id) ? 1 : 0;
        }
        for (const std::string& id : ledger.named) {
            report.unrecoverableRecords += present.contains(id) ? 0 : 1;
        }
    });
    report.settings = settingsRows > 0;
    return report;
}

} // namespace tavrilune::SQLiteSalvage
