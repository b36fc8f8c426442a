#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/model/ClipboardRecord.h"
#include "core/storage/SQLiteHistoryBudget.h"
#include "core/support/Uuid.h"

namespace tavrilune {

// Records as the store's reads lately returned them, each under the id text its row
// stores. A page whose records are kept here needs only their ids from the database, so
// showing the history again after a capture does not read every stored text again. At
// most `limit` records: the records a window shows share their texts with it, and the
// least lately returned go first.
class KeptRecords {
public:
    static constexpr std::size_t limit = 600;

    // The record whose row stores exactly `storedID`.
    std::optional<ClipboardRecord> use(std::string_view storedID);
    void keep(std::string storedID, ClipboardRecord record);
    // Drops the record the row with this id text holds, however its id is written.
    void forget(std::string_view storedID);
    void clear() { entries_.clear(); }
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::string storedID;
        ClipboardRecord record;
        std::uint64_t lastUse = 0;
    };
    void dropLeastUsed();

    std::unordered_map<Uuid, Entry> entries_;
    std::uint64_t uses_ = 0;
};

// What the store keeps of its history between writes. It describes the database as it
// was when it was stamped: a write that knows which records it changed brings it up to
// date and stamps it again; after any other write, or another connection's commit, the
// stamp no longer matches and all of it goes.
struct SQLiteHistoryCache {
    // The budget's view of every record, read when the budget first needs it.
    std::optional<SQLiteHistoryBudget::CleanupCandidates> candidates;
    KeptRecords records;
    // The change counter, the rows this connection has changed in all, and the data
    // version that moves with every commit of another connection.
    std::int64_t changeCount = 0;
    std::int64_t totalChanges = 0;
    std::int64_t dataVersion = 0;
};

} // namespace tavrilune
