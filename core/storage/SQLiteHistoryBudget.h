#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/model/ClipboardHistoryLimits.h"
#include "core/model/HistoryQuery.h"
#include "core/support/Date.h"

// The SQLite store's history budget as a pure computation: given every stored record's
// sizes, date and protection, which records the budget evicts and which image files
// that frees. No database or file access happens here.
namespace tavrilune::SQLiteHistoryBudget {

inline constexpr std::string_view retentionReason = "保留时间";
inline constexpr std::string_view recordCountReason = "记录条数";
inline constexpr std::string_view totalTextReason = "文本总量";
inline constexpr std::string_view imageDiskReason = "图片磁盘总量";

// One stored record as the budget sees it.
struct CleanupCandidate {
    std::string id;
    // Never negative.
    std::int64_t textBytes = 0;
    // Never negative.
    std::int64_t imageBytes = 0;
    // Index of the normalised image path in the owning CleanupCandidates; -1 for none.
    std::int32_t imagePath = -1;
    double createdAt = 0;
    bool isFavorite = false;
    bool isGrouped = false;
    // The stored image path is not in its normalised form (a link or a subfolder inside
    // the managed folder, or a path stored by an older version).
    bool isStoredPathDifferent = false;
    // Only the in-memory budget tells an empty text from none: its text step evicts a
    // record with a present text even when it frees 0 bytes. The store's rows leave it
    // false, and its text step passes over every row without text bytes.
    bool hasText = false;
    // What the history's totals count of the row besides: its text bytes as stored, and
    // whether it is an image record.
    std::int64_t storedTextBytes = 0;
    bool isImage = false;

    bool isProtected() const { return isFavorite || isGrouped; }
};

// Every stored record, oldest first, with the image paths interned so that the passes
// group records by file without hashing strings.
class CleanupCandidates {
public:
    const std::vector<CleanupCandidate>& rows() const { return rows_; }
    const std::string& imagePath(std::int32_t index) const { return imagePaths_[static_cast<std::size_t>(index)]; }
    std::size_t imagePathCount() const { return imagePaths_.size(); }

    // Adds a row after the others; rows read in the budget's order come in this way.
    // `row.imagePath` is ignored and set from `imagePath`.
    void append(CleanupCandidate row, const std::optional<std::string>& imagePath);
    // Puts the row where its date and id place it, replacing the row with its id.
    void replace(CleanupCandidate row, const std::optional<std::string>& imagePath);
    // Drops the rows at these positions.
    void remove(const std::vector<std::size_t>& positions);
    // Drops the row with this id, if there is one.
    void erase(const std::string& id);
    // Whether the rows are in (createdAt, id) order, the order replace() keeps. A set
    // read from dates stored as text may not be, and then it cannot be maintained.
    bool isInKeyOrder() const { return keyOrdered_; }
    // Whether every row stores its image path in normalised form.
    bool storesNormalizedPaths() const { return differentStoredPaths_ == 0; }

private:
    std::int32_t intern(const std::optional<std::string>& path);
    void release(std::int32_t path);
    void compactPaths();

    std::vector<CleanupCandidate> rows_;
    std::vector<std::string> imagePaths_;
    std::vector<std::int64_t> pathUses_;
    std::unordered_map<std::string, std::int32_t> pathIndexes_;
    std::size_t unusedPaths_ = 0;
    std::size_t differentStoredPaths_ = 0;
    bool keyOrdered_ = true;
};

// What the budget evicts.
struct CleanupPlan {
    // Positions in the candidates, in the order the passes chose them.
    std::vector<std::size_t> positions;
    // The evicted ids, in the same order.
    std::vector<std::string> ids;
    // Normalised paths whose every referencing row is evicted; no defined order.
    std::vector<std::string> imagePaths;
    // The totals, with revision 0.
    HistoryCleanupPreview preview;
    // Every row stored its path in normalised form, so once the evicted rows are gone no
    // row stores any of `imagePaths` in any form.
    bool imagePathsUnreferenced = false;
};

// The four passes, oldest first, over the records that are neither favourites nor folder
// members: retention (records strictly older than `retentionDays` days before `now`,
// none for 0), record count, total text bytes (records without text are passed over),
// image disk bytes (records sharing a file go together, and a file counts once). Bytes
// freed count only files that no remaining row, protected or not, still uses.
CleanupPlan plan(const CleanupCandidates& candidates, const ClipboardHistoryLimits& limits, Date now);

} // namespace tavrilune::SQLiteHistoryBudget
