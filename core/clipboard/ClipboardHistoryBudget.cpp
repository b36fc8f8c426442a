#include "core/clipboard/ClipboardHistoryBudget.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include "core/storage/ClipboardImageStorage.h"
#include "core/storage/SQLiteHistoryBudget.h"
#include "core/support/SaturatingMath.h"

namespace tavrilune::ClipboardHistoryBudget {

namespace {

namespace fs = std::filesystem;

std::int64_t textBytes(const ClipboardRecord& record) {
    return record.text ? static_cast<std::int64_t>(record.text->size()) : 0;
}

// Keeps the records not marked, in their order, and returns the marked ones in `order`.
std::vector<ClipboardRecord> removeMarked(std::vector<ClipboardRecord>& records, const std::vector<bool>& marked,
                                          const std::vector<std::size_t>& order) {
    std::vector<ClipboardRecord> evicted;
    evicted.reserve(order.size());
    for (const std::size_t position : order) {
        evicted.push_back(records[position]);
    }
    std::size_t kept = 0;
    for (std::size_t position = 0; position < records.size(); ++position) {
        if (!marked[position]) {
            if (kept != position) {
                records[kept] = std::move(records[position]);
            }
            ++kept;
        }
    }
    records.resize(kept);
    return evicted;
}

// Records whose image paths name the same file once "." and ".." are taken out share
// one key; symbolic links are left alone, as the file system would follow them anyway.
std::string imageKey(const std::string& imagePath) {
    std::string key = fs::path(imagePath).lexically_normal().string();
    while (key.size() > 1 && key.back() == '/') {
        key.pop_back();
    }
    return key;
}

// Creation date, then id text. Dates that are not numbers sort first, so that the order
// stays strict whatever a damaged document holds.
bool budgetLess(const ClipboardRecord& a, const std::string& aId, const ClipboardRecord& b, const std::string& bId) {
    const double left = a.createdAt.secondsSince1970;
    const double right = b.createdAt.secondsSince1970;
    if (std::isnan(left) != std::isnan(right)) {
        return std::isnan(left);
    }
    if (!std::isnan(left) && left != right) {
        return left < right;
    }
    return aId < bId;
}

// The records in budget order, described as the shared planner sees them.
struct BudgetInput {
    std::vector<std::size_t> order; // list positions, oldest first
    SQLiteHistoryBudget::CleanupCandidates candidates;
};

BudgetInput describe(const std::vector<ClipboardRecord>& records, FileSystem& fileSystem) {
    std::vector<std::string> ids;
    ids.reserve(records.size());
    for (const ClipboardRecord& record : records) {
        ids.push_back(record.id.uuidString());
    }
    BudgetInput input;
    input.order.resize(records.size());
    std::iota(input.order.begin(), input.order.end(), std::size_t{0});
    std::stable_sort(input.order.begin(), input.order.end(),
                     [&](std::size_t a, std::size_t b) { return budgetLess(records[a], ids[a], records[b], ids[b]); });

    // A favourite's file is never freed and never counted, so it is not measured.
    std::unordered_map<std::string, std::int64_t> measured;
    for (const std::size_t position : input.order) {
        const ClipboardRecord& record = records[position];
        SQLiteHistoryBudget::CleanupCandidate candidate;
        candidate.id = ids[position];
        candidate.textBytes = textBytes(record);
        candidate.hasText = record.text.has_value();
        candidate.createdAt = record.createdAt.secondsSince1970;
        candidate.isFavorite = record.isFavorite();
        std::optional<std::string> key;
        if (record.imagePath) {
            key = imageKey(*record.imagePath);
            if (!record.isFavorite()) {
                const auto [found, isNew] = measured.try_emplace(*record.imagePath, 0);
                if (isNew) {
                    found->second = ClipboardImageStorage::size(fileSystem, *record.imagePath);
                }
                candidate.imageBytes = found->second;
            }
        }
        input.candidates.append(std::move(candidate), key);
    }
    return input;
}

} // namespace

UpsertResult upsert(const ClipboardRecord& record, std::vector<ClipboardRecord>& records,
                    const ClipboardHistoryLimits& limits) {
    return upsert(record, records, limits.maximumRecordCount, limits.maximumTotalTextBytes);
}

UpsertResult upsert(const ClipboardRecord& record, std::vector<ClipboardRecord>& records,
                    std::int64_t maximumRecordCount, std::int64_t maximumTotalTextBytes) {
    ClipboardRecord merged = record;
    UpsertResult result;
    const auto duplicate = std::find_if(records.begin(), records.end(), [&](const ClipboardRecord& stored) {
        return stored.contentHash == record.contentHash;
    });
    if (duplicate != records.end()) {
        result.replacedRecord = std::move(*duplicate);
        records.erase(duplicate);
        const ClipboardRecord& stored = *result.replacedRecord;
        merged.id = stored.id;
        merged.favoritedAt = stored.favoritedAt;
        if (!merged.imagePath) {
            merged.imagePath = stored.imagePath;
        }
        if (!merged.lastUsedAt) {
            merged.lastUsedAt = stored.lastUsedAt;
        }
    }
    records.insert(records.begin(), std::move(merged));
    result.evictedRecords = trim(records, maximumRecordCount, maximumTotalTextBytes);
    return result;
}

std::vector<ClipboardRecord> trim(std::vector<ClipboardRecord>& records, std::int64_t maximumRecordCount,
                                  std::int64_t maximumTotalTextBytes) {
    std::vector<bool> marked(records.size(), false);
    std::vector<std::size_t> order;

    // A limit below one still keeps the newest record.
    const std::int64_t countLimit = std::max<std::int64_t>(maximumRecordCount, 1);
    std::int64_t excess =
        static_cast<std::int64_t>(
            std::count_if(records.begin(), records.end(), [](const ClipboardRecord& r) { return !r.isFavorite(); })) -
        countLimit;
    for (std::size_t position = records.size(); position-- > 0 && excess > 0;) {
        if (!records[position].isFavorite()) {
            marked[position] = true;
            order.push_back(position);
            --excess;
        }
    }

    std::int64_t total = 0;
    for (std::size_t position = 0; position < records.size(); ++position) {
        if (!marked[position] && !records[position].isFavorite()) {
            total = SaturatingMath::add(total, textBytes(records[position]));
        }
    }
    const std::int64_t textLimit = std::max<std::int64_t>(maximumTotalTextBytes, 0);
    // Evicting from the end toward the front is the same as taking the last remaining
    // record with text again and again, in one pass.
    for (std::size_t position = records.size(); position-- > 0 && textLimit < total;) {
        const ClipboardRecord& record = records[position];
        if (marked[position] || record.isFavorite() || !record.text) {
            continue;
        }
        marked[position] = true;
        order.push_back(position);
        total -= textBytes(record);
    }
    return removeMarked(records, marked, order);
}

std::vector<ClipboardRecord> trim(std::vector<ClipboardRecord>& records, const ClipboardHistoryLimits& limits, Date now,
                                  FileSystem& fileSystem) {
    const BudgetInput input = describe(records, fileSystem);
    const SQLiteHistoryBudget::CleanupPlan plan = SQLiteHistoryBudget::plan(input.candidates, limits, now);

    // Every record with an evicted id goes; the evicted list names each id once.
    const std::unordered_set<std::string> evictedIds(plan.ids.begin(), plan.ids.end());
    std::vector<bool> marked(records.size(), false);
    for (std::size_t position = 0; position < records.size(); ++position) {
        marked[position] = evictedIds.contains(records[position].id.uuidString());
    }
    std::vector<std::size_t> order;
    order.reserve(plan.positions.size());
    for (const std::size_t position : plan.positions) {
        order.push_back(input.order[position]);
    }
    return removeMarked(records, marked, order);
}

HistoryCleanupPreview cleanupPreview(const std::vector<ClipboardRecord>& records, const ClipboardHistoryLimits& limits,
                                     Date now, FileSystem& fileSystem) {
    const BudgetInput input = describe(records, fileSystem);
    HistoryCleanupPreview preview = SQLiteHistoryBudget::plan(input.candidates, limits, now).preview;
    preview.revision = 0;
    return preview;
}

} // namespace tavrilune::ClipboardHistoryBudget
