#include "core/storage/SearchKeyTable.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

#include <sqlite3.h>
#include <sys/mman.h>
#include <unistd.h>

#include "core/storage/SQLiteDatabaseError.h"
#include "core/storage/SQLiteStatement.h"

namespace tavrilune {

namespace {

// Column order of both reads.
constexpr std::string_view kColumns = "rowid, id, kind, search_text, source_name, created_at, favorited_at";
enum Column { rowidColumn, idColumn, kindColumn, keyColumn, sourceColumn, createdColumn, favoritedColumn };

// The pages of the table in order: following an index would jump around for each row.
const std::string kFirstRows =
    "SELECT " + std::string(kColumns) + " FROM clipboard_records NOT INDEXED ORDER BY rowid LIMIT ?";
const std::string kRowsAfter =
    "SELECT " + std::string(kColumns) + " FROM clipboard_records NOT INDEXED WHERE rowid > ? ORDER BY rowid LIMIT ?";
const std::string kOneRow = "SELECT " + std::string(kColumns) + " FROM clipboard_records WHERE rowid = ?";

// How often a piece being read asks whether to stop early: well under a millisecond.
constexpr std::size_t kRowsBetweenYields = 256;
// Rows the hook may note before a refresh reads everything instead.
constexpr std::size_t kWrittenRowsLimit = 1 << 16;
// Room kept for the keys of written rows, beyond those the table holds.
constexpr std::size_t kKeyHeadroom = std::size_t{1} << 20;
// The bytes of kept keys a record is expected to need, for the room made before they
// are read: about what the benchmark's history of ordinary texts needs. A guess over the
// mark costs address space only; one under it, a doubling.
constexpr std::size_t kExpectedKeyBytes = 256;

enum Flags : std::uint8_t {
    kept = 1,      // the key is in keys_
    favourite = 2, // favorited_at is not NULL
    irregular = 4, // the cells are in irregular_
    removed = 8,   // the row is gone; dropped before the refresh ends
    headKept = 16, // the first keptKeyLength bytes of a longer key are in keys_
};

// The bytes of keys_ that hold an entry's key or its head.
std::size_t keptBytesOf(std::uint8_t flags, std::uint32_t keyLength) {
    if ((flags & kept) != 0) {
        return keyLength;
    }
    return (flags & headKept) != 0 ? SearchKeyTable::keptKeyLength : 0;
}

// Kind codes: the stored kind text exactly as a kind filter compares it; 0 for any other.
constexpr std::string_view kKinds[] = {"", "text", "link", "image", "file"};

std::uint8_t kindCode(const ScanCell& cell) {
    if (cell.type != ScanCell::Type::text) {
        return 0;
    }
    for (std::uint8_t code = 1; code < std::size(kKinds); ++code) {
        if (cell.bytes == kKinds[code]) {
            return code;
        }
    }
    return 0;
}

unsigned selectedKinds(HistoryQuery::Kind kind) {
    const auto bit = [](HistoryQuery::Kind single) { return 1u << kindCode(ScanCell::text(rawValue(single))); };
    switch (kind) {
    case HistoryQuery::Kind::all: return ~0u;
    case HistoryQuery::Kind::text:
    case HistoryQuery::Kind::link:
    case HistoryQuery::Kind::image:
    case HistoryQuery::Kind::file: return bit(kind);
    case HistoryQuery::Kind::textAndLink: return bit(HistoryQuery::Kind::text) | bit(HistoryQuery::Kind::link);
    }
    return ~0u;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::size_t kUuidTextLength = 36;

constexpr bool isDashPosition(std::size_t position) {
    return position == 8 || position == 13 || position == 18 || position == 23;
}

// Where the hexadecimal digits of an id stand, in order, and the value of each byte as
// such a digit (16 and above for none).
constexpr std::array<std::uint8_t, 32> kDigitPositions = [] {
    std::array<std::uint8_t, 32> positions{};
    std::size_t digit = 0;
    for (std::uint8_t position = 0; position < kUuidTextLength; ++position) {
        if (!isDashPosition(position)) {
            positions[digit++] = position;
        }
    }
    return positions;
}();
constexpr std::array<std::uint8_t, 256> kDigitValues = [] {
    std::array<std::uint8_t, 256> values{};
    values.fill(0xFF);
    for (std::uint8_t value = 0; value < 16; ++value) {
        values[static_cast<std::uint8_t>(kHexDigits[value])] = value;
    }
    return values;
}();

// The bytes of an id stored as the program writes it: upper-case hexadecimal with four
// dashes. Such texts sort as their bytes do.
std::optional<std::array<std::uint8_t, 16>> canonicalUuid(std::string_view text) {
    if (text.size() != kUuidTextLength || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') {
        return std::nullopt;
    }
    const auto digit = [&](std::size_t index) {
        return kDigitValues[static_cast<std::uint8_t>(text[kDigitPositions[index]])];
    };
    std::array<std::uint8_t, 16> bytes{};
    std::uint8_t invalid = 0;
    for (std::size_t byte = 0; byte < bytes.size(); ++byte) {
        const std::uint8_t high = digit(2 * byte);
        const std::uint8_t low = digit(2 * byte + 1);
        invalid |= static_cast<std::uint8_t>(high | low);
        bytes[byte] = static_cast<std::uint8_t>(high << 4 | (low & 0x0F));
    }
    if ((invalid & 0xF0) != 0) {
        return std::nullopt;
    }
    return bytes;
}

void writeUuid(const std::array<std::uint8_t, 16>& bytes, char* out) {
    std::size_t nibble = 0;
    for (std::size_t position = 0; position < kUuidTextLength; ++position) {
        if (isDashPosition(position)) {
            out[position] = '-';
            continue;
        }
        const std::uint8_t byte = bytes[nibble / 2];
        out[position] = kHexDigits[nibble % 2 == 0 ? byte >> 4 : byte & 0x0F];
        ++nibble;
    }
}

// Asks for the memory of a large buffer not touched yet to come in huge pages: its first
// touch then costs a fault per 2 MiB instead of one per 4 KiB, which on virtual machines
// can cost more than reading the rows that fill it.
void adviseHugePages(const void* data, std::size_t bytes) {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const auto start = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) / page * page;
    if (end > start) {
        // Only advice: memory that stays in small pages works the same.
        (void)::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    }
}

// Makes `keys` hold `bytes` exactly, its keys copied once: reserve would double it.
void reserveExactly(std::string& keys, std::size_t bytes) {
    std::string grown;
    grown.reserve(bytes);
    adviseHugePages(grown.data(), grown.capacity());
    grown.append(keys);
    keys = std::move(grown);
}

[[noreturn]] void failWith(sqlite3* connection, int resultCode) {
    throw SQLiteDatabaseError::sqlFailed(sqlite3_errmsg(connection), resultCode);
}

// Reads long keys straight from their column, one open handle moved from row to row.
class KeyReader {
public:
    explicit KeyReader(sqlite3* connection) : connection_(connection) {}
    ~KeyReader() {
        if (blob_ != nullptr) {
            sqlite3_blob_close(blob_);
        }
    }
    KeyReader(const KeyReader&) = delete;
    KeyReader& operator=(const KeyReader&) = delete;

    std::string_view read(std::int64_t rowid) {
        int result = SQLITE_OK;
        if (blob_ == nullptr) {
            result = sqlite3_blob_open(connection_, "main", "clipboard_records", "search_text", rowid, 0, &blob_);
        } else {
            result = sqlite3_blob_reopen(blob_, rowid);
        }
        if (result != SQLITE_OK) {
            // A handle that failed to move is of no further use.
            if (blob_ != nullptr) {
                sqlite3_blob_close(blob_);
                blob_ = nullptr;
            }
            failWith(connection_, result);
        }
        buffer_.resize(static_cast<std::size_t>(sqlite3_blob_bytes(blob_)));
        if (!buffer_.empty()) {
            result = sqlite3_blob_read(blob_, buffer_.data(), static_cast<int>(buffer_.size()), 0);
            if (result != SQLITE_OK) {
                failWith(connection_, result);
            }
        }
        return buffer_;
    }

private:
    sqlite3* connection_;
    sqlite3_blob* blob_ = nullptr;
    std::string buffer_;
};

// A cell copied out of the statement.
struct StoredCell {
    ScanCell::Type type = ScanCell::Type::null;
    std::string bytes;
    std::int64_t integer = 0;
    double real = 0;

    StoredCell() = default;
    explicit StoredCell(const ScanCell& cell)
        : type(cell.type), bytes(cell.bytes), integer(cell.integer), real(cell.real) {}
    ScanCell view() const { return ScanCell{type, bytes, integer, real}; }
};

} // namespace

ScanCell scanCellOf(const SQLiteStatement& statement, int column) {
    ScanCell cell;
    cell.type = static_cast<ScanCell::Type>(statement.columnType(column));
    switch (cell.type) {
    case ScanCell::Type::null: return cell;
    case ScanCell::Type::integer: cell.integer = statement.columnInt64(column); break;
    case ScanCell::Type::real: cell.real = statement.columnDouble(column); break;
    case ScanCell::Type::text:
    case ScanCell::Type::blob: cell.bytes = statement.columnTextBytes(column); break;
    }
    return cell;
}

struct SearchKeyTable::OwnedCells {
    StoredCell id;
    StoredCell key;
    StoredCell source;
    StoredCell createdAt;
    StoredCell favoritedAt;
};

// One entry as the ranking reads it.
class SearchKeyTable::Row final : public FuzzyScanRow {
public:
    Row(const SearchKeyTable& table, bool favouriteOrder, KeyReader& keys)
        : table_(table), favouriteOrder_(favouriteOrder), keys_(keys) {}

    void bind(const Entry& entry) {
        entry_ = &entry;
        cells_ = (entry.flags & irregular) != 0 ? &table_.irregular_.at(entry.rowid) : nullptr;
    }

    ScanCell searchText() const override {
        if (cells_ != nullptr) {
            return cells_->key.view();
        }
        if ((entry_->flags & kept) != 0) {
            return ScanCell::text(std::string_view(table_.keys_).substr(entry_->keyOffset, entry_->keyLength));
        }
        return ScanCell::text(keys_.read(entry_->rowid));
    }
    ScanCell sourceName() const override {
        if (cells_ != nullptr) {
            return cells_->source.view();
        }
        return entry_->source == 0 ? ScanCell::null() : ScanCell::text(table_.sources_[entry_->source]);
    }
    ScanCell id() const override {
        if (cells_ != nullptr) {
            return cells_->id.view();
        }
        writeUuid(entry_->id, idText_.data());
        return ScanCell::text(std::string_view(idText_.data(), idText_.size()));
    }
    ScanCell sortKey() const override {
        if (cells_ != nullptr) {
            return favouriteOrder_ ? cells_->favoritedAt.view() : cells_->createdAt.view();
        }
        if (!favouriteOrder_) {
            return ScanCell::realNumber(entry_->createdAt);
        }
        return (entry_->flags & favourite) != 0 ? ScanCell::realNumber(entry_->favoritedAt) : ScanCell::null();
    }
    SearchKeyCharacters::Set keyCharacters() const override { return entry_->keyCharacters; }
    std::optional<std::string_view> keyHead() const override {
        if (cells_ != nullptr || (entry_->flags & headKept) == 0) {
            return std::nullopt;
        }
        return std::string_view(table_.keys_).substr(entry_->keyOffset, keptKeyLength);
    }
    std::size_t sourceSlot() const override { return cells_ != nullptr ? noSourceSlot : entry_->source; }

private:
    const SearchKeyTable& table_;
    bool favouriteOrder_;
    KeyReader& keys_;
    const Entry* entry_ = nullptr;
    const OwnedCells* cells_ = nullptr;
    mutable std::array<char, kUuidTextLength> idText_{};
};

SearchKeyTable::SearchKeyTable(sqlite3* connection) : connection_(connection) {
    sqlite3_update_hook(connection_, &SearchKeyTable::updateHook, this);
}

SearchKeyTable::~SearchKeyTable() { sqlite3_update_hook(connection_, nullptr, nullptr); }

bool SearchKeyTable::suits(sqlite3* connection) {
    SQLiteStatement statement(connection, "PRAGMA encoding");
    return statement.step() && statement.columnTextBytes(0) == "UTF-8";
}

void SearchKeyTable::updateHook(void* context, int, const char* database, const char* table, long long rowid) {
    auto* self = static_cast<SearchKeyTable*>(context);
    ++self->hookedChanges_;
    if (self->tooManyWrites_ || std::strcmp(table, "clipboard_records") != 0 || std::strcmp(database, "main") != 0) {
        return;
    }
    if (self->writtenRows_.size() >= kWrittenRowsLimit) {
        self->tooManyWrites_ = true;
        self->writtenRows_ = {};
        return;
    }
    self->writtenRows_.push_back(rowid);
}

std::int64_t SearchKeyTable::dataVersion() {
    SQLiteStatement statement(connection_, "PRAGMA data_version");
    if (!statement.step()) {
        throw SQLiteDatabaseError::invalidRow("empty result");
    }
    return statement.columnInt64(0);
}

void SearchKeyTable::refresh() {
    // Someone else's hook in place of ours would have kept the writes from us.
    const bool hooked = sqlite3_update_hook(connection_, &SearchKeyTable::updateHook, this) == this;
    // A read of the table first, so that the transaction has its snapshot before the data
    // version is asked for.
    {
        SQLiteStatement first(connection_, "SELECT rowid FROM clipboard_records LIMIT 1");
        (void)first.step();
    }
    const std::int64_t version = dataVersion();
    const std::int64_t totalChanges = sqlite3_total_changes64(connection_);
    // Every row a statement of this connection changes passes the hook, except those of a
    // table emptied in one go; cascades and triggers only add to what the hook saw.
    const bool missedWrites = tooManyWrites_ || totalChanges - totalChanges_ > hookedChanges_;
    const bool current = built_ && hooked && version == dataVersion_ && !missedWrites;
    std::vector<std::int64_t> written = std::move(writtenRows_);
    writtenRows_ = {};
    tooManyWrites_ = false;
    hookedChanges_ = 0;
    totalChanges_ = totalChanges;
    dataVersion_ = version;
    // Rows past those read are read or scanned later as they are then.
    if (!complete_) {
        std::erase_if(written, [this](std::int64_t rowid) { return !readThrough_ || rowid > *readThrough_; });
    }
    if (!current || written.size() > entries_.size() / 4 + 256) {
        remembered_.reset();
        reset();
    } else if (!written.empty()) {
        remembered_.reset();
        reread(std::move(written));
    }
}

const FuzzyHistoryRanking::Result* SearchKeyTable::rememberedRanking(std::string_view key) const {
    return remembered_ && rememberedKey_ == key ? &*remembered_ : nullptr;
}

const FuzzyHistoryRanking::Result& SearchKeyTable::rememberRanking(std::string key, FuzzyHistoryRanking::Result head) {
    rememberedKey_ = std::move(key);
    remembered_ = std::move(head);
    return *remembered_;
}

void SearchKeyTable::reset() {
    entries_ = {};
    keys_ = {};
    keptKeyBytes_ = 0;
    irregular_.clear();
    sources_.assign(1, std::string());
    sourceIndexes_.clear();
    readThrough_.reset();
    complete_ = false;
    built_ = true;
}

bool SearchKeyTable::readMore(std::size_t rows, const std::function<bool()>& yield) {
    if (complete_) {
        return false;
    }
    // Marked stale while it changes, so that a failure halfway reads everything anew.
    built_ = false;
    if (!readThrough_) {
        reserveForRows();
    }
    SQLiteStatement statement(connection_, readThrough_ ? kRowsAfter : kFirstRows);
    std::vector<SQLiteBinding> bindings;
    if (readThrough_) {
        bindings.push_back(SQLiteBinding::int64(*readThrough_));
    }
    bindings.push_back(SQLiteBinding::int64(
        static_cast<std::int64_t>(std::min<std::size_t>(rows, std::numeric_limits<std::int64_t>::max()))));
    statement.bind(bindings);
    std::size_t read = 0;
    bool yielded = false;
    while (statement.step()) {
        // Rows come in rowid order, after every row the table holds.
        entries_.push_back(entryFromRow(statement));
        readThrough_ = entries_.back().rowid;
        ++read;
        if (read % kRowsBetweenYields == 0 && yield && yield()) {
            yielded = true;
            break;
        }
    }
    complete_ = !yielded && read < rows;
    // Keys longer than the room made for them have doubled keys_ on the way.
    if (complete_) {
        compactKeysWhenLoose();
    } else {
        reserveForKeysRead();
    }
    built_ = true;
    return !complete_;
}

void SearchKeyTable::reread(std::vector<std::int64_t> rowids) {
    // Marked stale while it changes, so that a failure halfway reads everything anew.
    built_ = false;
    std::sort(rowids.begin(), rowids.end());
    rowids.erase(std::unique(rowids.begin(), rowids.end()), rowids.end());
    const auto byRowid = [](const Entry& entry, std::int64_t rowid) { return entry.rowid < rowid; };
    bool anyRemoved = false;
    SQLiteStatement statement(connection_, kOneRow);
    for (const std::int64_t rowid : rowids) {
        statement.reset();
        statement.bind({SQLiteBinding::int64(rowid)});
        auto at = std::lower_bound(entries_.begin(), entries_.end(), rowid, byRowid);
        const bool known = at != entries_.end() && at->rowid == rowid;
        if (known) {
            forget(*at);
        }
        if (statement.step()) {
            Entry entry = entryFromRow(statement);
            if (known) {
                *at = std::move(entry);
            } else {
                // Grown in small steps: doubling would double what the table costs.
                if (entries_.size() == entries_.capacity()) {
                    const std::ptrdiff_t index = at - entries_.begin();
                    entries_.reserve(entries_.size() + entries_.size() / 8 + 64);
                    at = entries_.begin() + index;
                }
                entries_.insert(at, std::move(entry));
            }
        } else if (known) {
            // Dropped below, all at once.
            at->flags = removed;
            anyRemoved = true;
        }
    }
    if (anyRemoved) {
        std::erase_if(entries_, [](const Entry& entry) { return (entry.flags & removed) != 0; });
    }
    // Replaced keys stay behind in keys_, and an append past its capacity doubles it:
    // either would let a history that is written to for long hold far more than its keys.
    compactKeysWhenLoose();
    built_ = true;
}

void SearchKeyTable::reserveForRows() {
    SQLiteStatement count(connection_, "SELECT count(*) FROM clipboard_records");
    const auto rows = count.step() ? static_cast<std::size_t>(std::max<std::int64_t>(count.columnInt64(0), 0)) : 0;
    // Room for them all at once, kept afterwards for later writes: growing by doubling
    // would copy what the pieces have read over and over, a good part of the read, and
    // trimming it at the end would copy it all once more.
    expectedRows_ = rows;
    entries_.reserve(rows + rows / 8 + 64);
    adviseHugePages(entries_.data(), entries_.capacity() * sizeof(Entry));
    reserveExactly(keys_, std::min(keptKeyBudget, rows * kExpectedKeyBytes));
}

void SearchKeyTable::reserveForKeysRead() {
    if (entries_.empty()) {
        return;
    }
    // What the rows read so far kept per row, for every row counted before the first piece,
    // with an eighth to spare: one early copy of a few pieces' keys where a guess under the
    // mark would double the room late, copying most of the keys, and have the end of the
    // read trim it, copying them all again.
    const std::size_t projected = keptKeyBytes_ / entries_.size() * std::max(expectedRows_, entries_.size());
    const std::size_t wanted = std::min(keptKeyBudget, projected + projected / 8) + kKeyHeadroom;
    if (wanted > keys_.capacity() + keys_.capacity() / 8) {
        reserveExactly(keys_, wanted);
    }
}

SearchKeyTable::Entry SearchKeyTable::entryFromRow(const SQLiteStatement& statement) {
    Entry entry;
    entry.rowid = statement.columnInt64(rowidColumn);
    const ScanCell id = scanCellOf(statement, idColumn);
    const ScanCell key = scanCellOf(statement, keyColumn);
    const ScanCell source = scanCellOf(statement, sourceColumn);
    const ScanCell createdAt = scanCellOf(statement, createdColumn);
    const ScanCell favoritedAt = scanCellOf(statement, favoritedColumn);
    entry.kind = kindCode(scanCellOf(statement, kindColumn));
    if (favoritedAt.type != ScanCell::Type::null) {
        entry.flags |= favourite;
    }

    const std::optional<std::array<std::uint8_t, 16>> uuid =
        id.type == ScanCell::Type::text ? canonicalUuid(id.bytes) : std::nullopt;
    const bool regular = uuid && key.type == ScanCell::Type::text &&
                         (source.type == ScanCell::Type::text || source.type == ScanCell::Type::null) &&
                         createdAt.type == ScanCell::Type::real &&
                         (favoritedAt.type == ScanCell::Type::real || favoritedAt.type == ScanCell::Type::null);
    if (!regular) {
        entry.flags |= irregular;
        irregular_.insert_or_assign(entry.rowid, OwnedCells{StoredCell(id), StoredCell(key), StoredCell(source),
                                                            StoredCell(createdAt), StoredCell(favoritedAt)});
        return entry;
    }

    entry.id = *uuid;
    entry.createdAt = createdAt.real;
    entry.favoritedAt = favoritedAt.real;
    entry.source = source.type == ScanCell::Type::null ? 0 : sourceIndex(source.bytes);
    entry.keyCharacters = SearchKeyCharacters::of(key.bytes);
    entry.keyLength = static_cast<std::uint32_t>(key.bytes.size());
    // A longer key keeps its head, where a search mostly finds what it looks for.
    const std::string_view keptBytes = key.bytes.substr(0, keptKeyLength);
    if (keptKeyBytes_ + keptBytes.size() <= keptKeyBudget) {
        entry.flags |= keptBytes.size() == key.bytes.size() ? kept : headKept;
        entry.keyOffset = static_cast<std::uint32_t>(keys_.size());
        keys_.append(keptBytes);
        keptKeyBytes_ += keptBytes.size();
    }
    return entry;
}

std::uint32_t SearchKeyTable::sourceIndex(std::string_view name) {
    const auto found = sourceIndexes_.find(name);
    if (found != sourceIndexes_.end()) {
        return found->second;
    }
    const auto index = static_cast<std::uint32_t>(sources_.size());
    sources_.emplace_back(name);
    sourceIndexes_.emplace(std::string(name), index);
    return index;
}

void SearchKeyTable::forget(const Entry& entry) {
    keptKeyBytes_ -= keptBytesOf(entry.flags, entry.keyLength);
    if ((entry.flags & irregular) != 0) {
        irregular_.erase(entry.rowid);
    }
}

void SearchKeyTable::compactKeysWhenLoose() {
    if (keys_.capacity() > keptKeyBytes_ + keptKeyBytes_ / 4 + kKeyHeadroom) {
        compactKeys();
    }
}

void SearchKeyTable::compactKeys() {
    std::string compacted;
    compacted.reserve(keptKeyBytes_ + kKeyHeadroom);
    adviseHugePages(compacted.data(), compacted.capacity());
    for (Entry& entry : entries_) {
        if (const std::size_t bytes = keptBytesOf(entry.flags, entry.keyLength); bytes > 0) {
            const auto offset = static_cast<std::uint32_t>(compacted.size());
            compacted.append(keys_, entry.keyOffset, bytes);
            entry.keyOffset = offset;
        }
    }
    keys_ = std::move(compacted);
}

void SearchKeyTable::rank(const HistoryQuery& query, FuzzyHistoryRanking& ranking) {
    const unsigned kinds = selectedKinds(query.kind);
    KeyReader longKeys(connection_);
    Row row(*this, query.favoritesOnly, longKeys);
    // Newest rows first: the ranking keeps the newest matches, and once it holds a page of
    // them, older rows are turned away by their date alone.
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
        if ((kinds & (1u << entry->kind)) == 0 || (query.favoritesOnly && (entry->flags & favourite) == 0)) {
            continue;
        }
        row.bind(*entry);
        ranking.add(row);
    }
}

std::size_t SearchKeyTable::memoryBytes() const {
    std::size_t bytes = sizeof(*this) + entries_.capacity() * sizeof(Entry) + keys_.capacity() +
                        writtenRows_.capacity() * sizeof(std::int64_t) + rememberedKey_.capacity();
    if (remembered_) {
        for (const std::string& id : remembered_->pageIDs) {
            bytes += sizeof(std::string) + id.capacity();
        }
    }
    for (const std::string& source : sources_) {
        bytes += sizeof(std::string) + source.capacity();
    }
    // Each name once more as a key of the index, with its node.
    bytes += sourceIndexes_.size() * (sizeof(std::string) + 2 * sizeof(void*) + sizeof(std::uint32_t)) +
             sourceIndexes_.bucket_count() * sizeof(void*);
    for (const auto& [rowid, cells] : irregular_) {
        bytes += sizeof(rowid) + sizeof(cells) + 2 * sizeof(void*) + cells.id.bytes.capacity() +
                 cells.key.bytes.capacity() + cells.source.bytes.capacity() + cells.createdAt.bytes.capacity() +
                 cells.favoritedAt.bytes.capacity();
    }
    return bytes;
}

} // namespace tavrilune
