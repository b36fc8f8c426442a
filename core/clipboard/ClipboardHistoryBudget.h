#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/model/ClipboardHistoryLimits.h"
#include "core/model/ClipboardRecord.h"
#include "core/model/HistoryQuery.h"
#include "core/support/Date.h"
#include "core/support/FileSystem.h"

// The history budget over a history held as one list of records (the JSON storage
// mode). Favourites are never evicted and never count toward any limit. The budget
// passes are those of the SQLite store, so both stores evict the same records.
namespace tavrilune::ClipboardHistoryBudget {

// A fixed legacy budget; the functions below never read it, they take the live limits.
inline constexpr std::int64_t maximumRecordCount = 10000;
inline constexpr std::int64_t maximumTextItemBytes = 1048576;
inline constexpr std::int64_t maximumTotalTextBytes = 67108864;
inline constexpr std::int64_t maximumImagePixels = 40000000;

struct UpsertResult {
    // The stored record that had the same content hash, as it was stored.
    std::optional<ClipboardRecord> replacedRecord;
    // In eviction order.
    std::vector<ClipboardRecord> evictedRecords;

    bool isDuplicate() const { return replacedRecord.has_value(); }

    friend bool operator==(const UpsertResult&, const UpsertResult&) = default;
};

// Puts the record first in `records` (newest first) and trims by position. A stored
// record with the same content hash is taken out and hands the new one its id and
// favourite state, and its image path and last use where the new one has none; the
// merged record keeps its own creation date, as if just captured. Retention and the
// image-disk limit are not applied here.
UpsertResult upsert(const ClipboardRecord& record, std::vector<ClipboardRecord>& records,
                    const ClipboardHistoryLimits& limits);
UpsertResult upsert(const ClipboardRecord& record, std::vector<ClipboardRecord>& records,
                    std::int64_t maximumRecordCount, std::int64_t maximumTotalTextBytes);

// Trims a list ordered newest first from its end: first down to `maximumRecordCount`
// non-favourites (at least one stays), then non-favourites with text until their text
// fits `maximumTotalTextBytes`. Returns the evicted records in the order of removal.
std::vector<ClipboardRecord> trim(std::vector<ClipboardRecord>& records, std::int64_t maximumRecordCount,
                                  std::int64_t maximumTotalTextBytes);

// Applies the whole budget, oldest first whatever the list's order: retention (none
// when retentionDays is 0 or less; `now` sets the cutoff), record count (0 evicts every
// non-favourite), total text, then image disk bytes, where records sharing an image
// file count it once and go together. Image sizes are read from `fileSystem`,
// companions included. The records left keep their order; the evicted ones are
// returned in eviction order.
std::vector<ClipboardRecord> trim(std::vector<ClipboardRecord>& records, const ClipboardHistoryLimits& limits, Date now,
                                  FileSystem& fileSystem);

// What trim(records, limits, now, fileSystem) would evict, without changing anything:
// the count, their text bytes, the bytes of the image files no record would keep, and
// the reasons joined with "、". The revision is 0.
HistoryCleanupPreview cleanupPreview(const std::vector<ClipboardRecord>& records, const ClipboardHistoryLimits& limits,
                                     Date now, FileSystem& fileSystem);

} // namespace tavrilune::ClipboardHistoryBudget
