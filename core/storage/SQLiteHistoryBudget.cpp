#include "core/storage/SQLiteHistoryBudget.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "core/support/SaturatingMath.h"

namespace tavrilune::SQLiteHistoryBudget {

namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
// Interned paths that no row uses any more are dropped once there are this many and
// they outnumber the rows.
constexpr std::size_t kUnusedPathSlack = 1024;

// The order of the budget: creation date, then id as text (SQLite compares text bytes,
// as std::string does).
bool keyLess(const CleanupCandidate& a, const CleanupCandidate& b) {
    if (a.createdAt != b.createdAt) {
        return a.createdAt < b.createdAt;
    }
    return a.id < b.id;
}

class Planner {
public:
    Planner(const CleanupCandidates& candidates, const ClipboardHistoryLimits& limits)
        : candidates_(candidates), rows_(candidates.rows()), limits_(limits), chosen_(rows_.size(), false) {
        eligible_.reserve(rows_.size());
        for (std::size_t position = 0; position < rows_.size(); ++position) {
            if (!rows_[position].isProtected()) {
                eligible_.push_back(position);
            }
        }
    }

    void evictByRetention(Date now) {
        if (limits_.retentionDays < 1) {
            return;
        }
        const double cutoff = now.secondsSince1970 + static_cast<double>(limits_.retentionDays) * -86400.0;
        for (const std::size_t position : eligible_) {
            if (rows_[position].createdAt < cutoff) {
                evict(position, retentionReason);
            } else if (candidates_.isInKeyOrder()) {
                break;
            }
        }
    }

    void evictByRecordCount() {
        std::int64_t excess = static_cast<std::int64_t>(eligible_.size()) - static_cast<std::int64_t>(evicted_.size()) -
                              limits_.maximumRecordCount;
        for (const std::size_t position : eligible_) {
            if (excess <= 0) {
                break;
            }
            if (!chosen_[position]) {
                evict(position, recordCountReason);
                --excess;
            }
        }
    }

    void evictByTotalText() {
        std::int64_t total = 0;
        for (const std::size_t position : eligible_) {
            if (!chosen_[position]) {
                total = SaturatingMath::add(total, rows_[position].textBytes);
            }
        }
        for (const std::size_t position : eligible_) {
            if (limits_.maximumTotalTextBytes >= total) {
                break;
            }
            const CleanupCandidate& row = rows_[position];
            if (chosen_[position] || (row.textBytes <= 0 && !row.hasText)) {
                continue;
            }
            evict(position, totalTextReason);
            total -= row.textBytes;
        }
    }

    void evictByImageDisk() {
        // The size of a file is the largest size any remaining record gives it; the
        // files come in the order of their oldest remaining record.
        const std::size_t pathCount = candidates_.imagePathCount();
        std::vector<std::int64_t> sizes(pathCount, -1); // -1: not in the size table
        std::vector<std::int32_t> files;
        std::int64_t total = 0;
        for (const std::size_t position : eligible_) {
            const CleanupCandidate& row = rows_[position];
            if (chosen_[position] || row.imagePath < 0) {
                continue;
            }
            std::int64_t& size = sizes[static_cast<std::size_t>(row.imagePath)];
            if (size < 0) {
                files.push_back(row.imagePath);
            }
            size = std::max(size, row.imageBytes);
        }
        for (const std::int32_t file : files) {
            total = SaturatingMath::add(total, sizes[static_cast<std::size_t>(file)]);
        }
        if (limits_.maximumImageDiskBytes >= total) {
            return;
        }

        const std::vector<std::vector<std::size_t>> members = fileMembers(files);
        std::size_t tableCount = files.size();
        for (std::size_t group = 0; group < files.size(); ++group) {
            if (limits_.maximumImageDiskBytes >= total || tableCount == 0) {
                break;
            }
            std::int64_t& size = sizes[static_cast<std::size_t>(files[group])];
            if (size <= 0) {
                continue;
            }
            for (const std::size_t position : members[group]) {
                evict(position, imageDiskReason);
            }
            total -= size;
            size = -1;
            --tableCount;
        }
    }

    CleanupPlan finish() const {
        CleanupPlan plan;
        plan.positions = evicted_;
        plan.ids.reserve(evicted_.size());
        std::int64_t textBytes = 0;
        for (const std::size_t position : evicted_) {
            plan.ids.push_back(rows_[position].id);
            textBytes = SaturatingMath::add(textBytes, rows_[position].textBytes);
        }
        plan.preview.recordCount = static_cast<std::int64_t>(evicted_.size());
        plan.preview.textBytes = textBytes;
        plan.preview.imageBytes = collectFreedFiles(plan.imagePaths);
        for (std::size_t index = 0; index < reasons_.size(); ++index) {
            if (index > 0) {
                plan.preview.reason += "、";
            }
            plan.preview.reason += reasons_[index];
        }
        return plan;
    }

private:
    void evict(std::size_t position, std::string_view reason) {
        if (chosen_[position]) {
            return;
        }
        chosen_[position] = true;
        evicted_.push_back(position);
        if (reasons_.empty() || reasons_.back() != reason) {
            reasons_.push_back(reason);
        }
    }

    // The remaining eligible records of each file, oldest first; `files` is put in the
    // order of each file's oldest record.
    std::vector<std::vector<std::size_t>> fileMembers(std::vector<std::int32_t>& files) const {
        std::vector<std::size_t> group(candidates_.imagePathCount(), kNone);
        for (std::size_t index = 0; index < files.size(); ++index) {
            group[static_cast<std::size_t>(files[index])] = index;
        }
        std::vector<std::vector<std::size_t>> members(files.size());
        for (const std::size_t position : eligible_) {
            const CleanupCandidate& row = rows_[position];
            if (!chosen_[position] && row.imagePath >= 0) {
                members[group[static_cast<std::size_t>(row.imagePath)]].push_back(position);
            }
        }
        if (candidates_.isInKeyOrder()) {
            return members;
        }
        // Rows read in another order (dates stored as text) are sorted explicitly.
        const auto byKey = [&](std::size_t a, std::size_t b) { return keyLess(rows_[a], rows_[b]); };
        std::vector<std::size_t> order(files.size());
        for (std::size_t index = 0; index < files.size(); ++index) {
            std::sort(members[index].begin(), members[index].end(), byKey);
            order[index] = index;
        }
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return byKey(members[a].front(), members[b].front()); });
        std::vector<std::vector<std::size_t>> sortedMembers;
        std::vector<std::int32_t> sortedFiles;
        for (const std::size_t index : order) {
            sortedMembers.push_back(std::move(members[index]));
            sortedFiles.push_back(files[index]);
        }
        files = std::move(sortedFiles);
        return sortedMembers;
    }

    // A file is freed when every row that uses it, protected ones included, is evicted.
    // Returns the bytes freed and fills `paths`.
    std::int64_t collectFreedFiles(std::vector<std::string>& paths) const {
        std::unordered_map<std::int32_t, std::int64_t> evictedUses;
        for (const std::size_t position : evicted_) {
            if (rows_[position].imagePath >= 0) {
                ++evictedUses[rows_[position].imagePath];
            }
        }
        if (evictedUses.empty()) {
            return 0;
        }
        struct Uses {
            std::int64_t count = 0;
            std::int64_t largest = 0;
        };
        std::unordered_map<std::int32_t, Uses> allUses;
        for (const CleanupCandidate& row : rows_) {
            if (row.imagePath >= 0 && evictedUses.contains(row.imagePath)) {
                Uses& uses = allUses[row.imagePath];
                ++uses.count;
                uses.largest = std::max(uses.largest, row.imageBytes);
            }
        }
        std::int64_t freed = 0;
        for (const auto& [path, count] : evictedUses) {
            const Uses& uses = allUses[path];
            if (uses.count == count) {
                paths.push_back(candidates_.imagePath(path));
                freed = SaturatingMath::add(freed, uses.largest);
            }
        }
        return freed;
    }

    const CleanupCandidates& candidates_;
    const std::vector<CleanupCandidate>& rows_;
    const ClipboardHistoryLimits& limits_;
    std::vector<std::size_t> eligible_;
    std::vector<bool> chosen_;
    std::vector<std::size_t> evicted_;
    std::vector<std::string_view> reasons_;
};

} // namespace

// ---------------------------------------------------------------------------------------
// CleanupCandidates

void CleanupCandidates::append(CleanupCandidate row, const std::optional<std::string>& imagePath) {
    row.imagePath = intern(imagePath);
    if (!rows_.empty() && !keyLess(rows_.back(), row)) {
        keyOrdered_ = false;
    }
    differentStoredPaths_ += row.isStoredPathDifferent ? 1 : 0;
    rows_.push_back(std::move(row));
}

void CleanupCandidates::replace(CleanupCandidate row, const std::optional<std::string>& imagePath) {
    const auto existing =
        std::find_if(rows_.begin(), rows_.end(), [&](const CleanupCandidate& other) { return other.id == row.id; });
    if (existing != rows_.end()) {
        release(existing->imagePath);
        differentStoredPaths_ -= existing->isStoredPathDifferent ? 1 : 0;
        rows_.erase(existing);
    }
    row.imagePath = intern(imagePath);
    differentStoredPaths_ += row.isStoredPathDifferent ? 1 : 0;
    const auto place = std::upper_bound(rows_.begin(), rows_.end(), row, keyLess);
    rows_.insert(place, std::move(row));
}

void CleanupCandidates::erase(const std::string& id) {
    const auto found =
        std::find_if(rows_.begin(), rows_.end(), [&](const CleanupCandidate& row) { return row.id == id; });
    if (found != rows_.end()) {
        remove({static_cast<std::size_t>(found - rows_.begin())});
    }
}

void CleanupCandidates::remove(const std::vector<std::size_t>& positions) {
    if (positions.empty()) {
        return;
    }
    std::vector<bool> removed(rows_.size(), false);
    for (const std::size_t position : positions) {
        removed[position] = true;
        release(rows_[position].imagePath);
        differentStoredPaths_ -= rows_[position].isStoredPathDifferent ? 1 : 0;
    }
    std::size_t kept = 0;
    for (std::size_t position = 0; position < rows_.size(); ++position) {
        if (!removed[position]) {
            if (kept != position) {
                rows_[kept] = std::move(rows_[position]);
            }
            ++kept;
        }
    }
    rows_.resize(kept);
    if (unusedPaths_ > kUnusedPathSlack && unusedPaths_ > rows_.size()) {
        compactPaths();
    }
}

std::int32_t CleanupCandidates::intern(const std::optional<std::string>& path) {
    if (!path) {
        return -1;
    }
    const auto [found, inserted] = pathIndexes_.try_emplace(*path, static_cast<std::int32_t>(imagePaths_.size()));
    if (inserted) {
        imagePaths_.push_back(*path);
        pathUses_.push_back(0);
    }
    std::int64_t& uses = pathUses_[static_cast<std::size_t>(found->second)];
    if (uses == 0 && !inserted) {
        --unusedPaths_;
    }
    ++uses;
    return found->second;
}

void CleanupCandidates::release(std::int32_t path) {
    if (path >= 0 && --pathUses_[static_cast<std::size_t>(path)] == 0) {
        ++unusedPaths_;
    }
}

void CleanupCandidates::compactPaths() {
    std::vector<std::int32_t> renumbered(imagePaths_.size(), -1);
    std::vector<std::string> paths;
    std::vector<std::int64_t> uses;
    pathIndexes_.clear();
    for (std::size_t index = 0; index < imagePaths_.size(); ++index) {
        if (pathUses_[index] > 0) {
            renumbered[index] = static_cast<std::int32_t>(paths.size());
            pathIndexes_.emplace(imagePaths_[index], renumbered[index]);
            paths.push_back(std::move(imagePaths_[index]));
            uses.push_back(pathUses_[index]);
        }
    }
    for (CleanupCandidate& row : rows_) {
        if (row.imagePath >= 0) {
            row.imagePath = renumbered[static_cast<std::size_t>(row.imagePath)];
        }
    }
    imagePaths_ = std::move(paths);
    pathUses_ = std::move(uses);
    unusedPaths_ = 0;
}

// ---------------------------------------------------------------------------------------

CleanupPlan plan(const CleanupCandidates& candidates, const ClipboardHistoryLimits& limits, Date now) {
    Planner planner(candidates, limits);
    planner.evictByRetention(now);
    planner.evictByRecordCount();
    planner.evictByTotalText();
    planner.evictByImageDisk();
    CleanupPlan result = planner.finish();
    result.imagePathsUnreferenced = candidates.storesNormalizedPaths();
    return result;
}

} // namespace tavrilune::SQLiteHistoryBudget
