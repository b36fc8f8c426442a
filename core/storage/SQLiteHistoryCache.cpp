#include "core/storage/SQLiteHistoryCache.h"

#include <algorithm>
#include <vector>

namespace tavrilune {

std::optional<ClipboardRecord> KeptRecords::use(std::string_view storedID) {
    const std::optional<Uuid> id = Uuid::fromString(storedID);
    if (!id) {
        return std::nullopt;
    }
    const auto found = entries_.find(*id);
    // Another spelling of the same id is another row.
    if (found == entries_.end() || found->second.storedID != storedID) {
        return std::nullopt;
    }
    found->second.lastUse = ++uses_;
    return found->second.record;
}

void KeptRecords::keep(std::string storedID, ClipboardRecord record) {
    const Uuid id = record.id;
    entries_.insert_or_assign(id, Entry{std::move(storedID), std::move(record), ++uses_});
    if (entries_.size() > limit) {
        dropLeastUsed();
    }
}

void KeptRecords::forget(std::string_view storedID) {
    if (const std::optional<Uuid> id = Uuid::fromString(storedID)) {
        entries_.erase(*id);
    }
}

void KeptRecords::dropLeastUsed() {
    std::vector<std::uint64_t> uses;
    uses.reserve(entries_.size());
    for (const auto& [id, entry] : entries_) {
        uses.push_back(entry.lastUse);
    }
    // Down to three quarters at once, so that a page read over a full set does not sort
    // it again for every record it adds.
    const std::size_t dropped = entries_.size() - limit * 3 / 4;
    std::nth_element(uses.begin(), uses.begin() + static_cast<std::ptrdiff_t>(dropped - 1), uses.end());
    const std::uint64_t newestDropped = uses[dropped - 1];
    std::erase_if(entries_, [&](const auto& entry) { return entry.second.lastUse <= newestDropped; });
}

} // namespace tavrilune
