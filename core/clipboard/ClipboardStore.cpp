#include "core/clipboard/ClipboardStore.h"

#include <algorithm>
#include <unordered_set>

#include "core/support/Text.h"

namespace tavrilune {

namespace {

std::optional<std::string> normalizedTitle(const std::optional<std::string>& title) {
    if (!title) {
        return std::nullopt;
    }
    std::string trimmed = Text::trimmed(*title);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    return trimmed;
}

} // namespace

namespace TodoFactory {

TodoItem todo(const ClipboardRecord& record, const std::optional<std::string>& title, std::string_view categoryPath,
              const std::optional<std::string>& externalLink, std::optional<Date> dueDate, TodoPriority priority,
              Date now, UuidSource& ids) {
    TodoItem item;
    item.id = ids.next();
    item.title = normalizedTitle(title).value_or(record.preview);
    item.detail = record.text.value_or("");
    item.isCompleted = false;
    item.categoryPath = normalizedCategoryPath(categoryPath);
    item.externalLinkString = externalLink ? externalLink : record.urlString;
    item.priority = priority;
    item.dueDate = dueDate;
    item.sourceRecordID = record.id;
    item.createdAt = now;
    return item;
}

TodoItem todo(const ClipboardRecord& record, const std::optional<std::string>& title, std::string_view categoryPath,
              const std::optional<std::string>& externalLink, std::optional<Date> dueDate, TodoPriority priority,
              Date now) {
    RandomUuidSource ids;
    return todo(record, title, categoryPath, externalLink, dueDate, priority, now, ids);
}

std::optional<TodoItem> standaloneTodo(std::string_view title, std::string_view detail, std::string_view categoryPath,
                                       const std::optional<std::string>& externalLinkString,
                                       std::optional<Date> dueDate, TodoPriority priority, Date now, UuidSource& ids) {
    std::string trimmedTitle = Text::trimmed(title);
    if (trimmedTitle.empty()) {
        return std::nullopt;
    }
    TodoItem item;
    item.id = ids.next();
    item.title = std::move(trimmedTitle);
    item.detail = Text::trimmed(detail);
    item.isCompleted = false;
    item.categoryPath = normalizedCategoryPath(categoryPath);
    if (externalLinkString) {
        if (std::string link = Text::trimmed(*externalLinkString); !link.empty()) {
            item.externalLinkString = std::move(link);
        }
    }
    item.priority = priority;
    item.dueDate = dueDate;
    item.createdAt = now;
    return item;
}

std::optional<TodoItem> standaloneTodo(std::string_view title, std::string_view detail, std::string_view categoryPath,
                                       const std::optional<std::string>& externalLinkString,
                                       std::optional<Date> dueDate, TodoPriority priority, Date now) {
    RandomUuidSource ids;
    return standaloneTodo(title, detail, categoryPath, externalLinkString, dueDate, priority, now, ids);
}

std::string normalizedCategoryPath(std::string_view path) {
    std::string joined;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        const std::string name = Text::trimmed(path.substr(start, slash - start));
        if (!name.empty()) {
            if (!joined.empty()) {
                joined += " / ";
            }
            joined += name;
        }
        start = slash + 1;
    }
    return joined.empty() ? std::string(defaultCategoryPath) : joined;
}

} // namespace TodoFactory

bool InMemoryClipboardStore::insertIfNew(const ClipboardRecord& record) {
    const bool stored = std::any_of(records_.begin(), records_.end(), [&](const ClipboardRecord& existing) {
        return existing.contentHash == record.contentHash;
    });
    if (stored) {
        return false;
    }
    records_.insert(records_.begin(), record);
    return true;
}

namespace RetentionCleaner {

std::vector<std::string> cleanup(ClipboardRecordStore& store, std::int64_t retentionDays, Date now) {
    const std::int64_t days = std::clamp<std::int64_t>(retentionDays, 1, 365);
    const Date cutoff = now.addingSeconds(-static_cast<double>(days) * 86400.0);

    std::vector<ClipboardRecord>& records = store.records();
    std::vector<ClipboardRecord> expired;
    std::vector<ClipboardRecord> kept;
    for (ClipboardRecord& record : records) {
        if (!record.isFavorite() && record.createdAt < cutoff) {
            expired.push_back(std::move(record));
        } else {
            kept.push_back(std::move(record));
        }
    }
    records = std::move(kept);

    std::unordered_set<std::string> keptPaths;
    for (const ClipboardRecord& record : records) {
        if (record.imagePath) {
            keptPaths.insert(*record.imagePath);
        }
    }
    std::vector<std::string> released;
    for (const ClipboardRecord& record : expired) {
        if (record.imagePath && !keptPaths.contains(*record.imagePath)) {
            released.push_back(*record.imagePath);
        }
    }
    return released;
}

} // namespace RetentionCleaner

} // namespace tavrilune
