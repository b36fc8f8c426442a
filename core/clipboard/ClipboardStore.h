#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/ClipboardRecord.h"
#include "core/model/TodoItem.h"
#include "core/support/Date.h"
#include "core/support/Uuid.h"

namespace tavrilune {

// Makes todos of history records and of titles the user typed, with their titles,
// category paths and links normalised.
namespace TodoFactory {

// Where a todo goes when its category path names no category.
inline constexpr std::string_view defaultCategoryPath = "最近待办";

// A todo of the record: the trimmed `title`, or the record's preview when the title is
// absent or blank; the record's text as detail; `externalLink` when given, else the
// record's link. The todo's id comes from `ids`.
TodoItem todo(const ClipboardRecord& record, const std::optional<std::string>& title, std::string_view categoryPath,
              const std::optional<std::string>& externalLink, std::optional<Date> dueDate, TodoPriority priority,
              Date now, UuidSource& ids);
// The same with a new random id.
TodoItem todo(const ClipboardRecord& record, const std::optional<std::string>& title, std::string_view categoryPath,
              const std::optional<std::string>& externalLink, std::optional<Date> dueDate, TodoPriority priority,
              Date now);

// A todo of a typed title, or none when the title is blank. Title, detail and link are
// trimmed; a blank link is dropped.
std::optional<TodoItem> standaloneTodo(std::string_view title, std::string_view detail, std::string_view categoryPath,
                                       const std::optional<std::string>& externalLinkString,
                                       std::optional<Date> dueDate, TodoPriority priority, Date now, UuidSource& ids);
// The same with a new random id.
std::optional<TodoItem> standaloneTodo(std::string_view title, std::string_view detail, std::string_view categoryPath,
                                       const std::optional<std::string>& externalLinkString,
                                       std::optional<Date> dueDate, TodoPriority priority, Date now);

// The names between the slashes, trimmed, blank ones dropped, joined with " / ";
// defaultCategoryPath when no name is left.
std::string normalizedCategoryPath(std::string_view path);

} // namespace TodoFactory

// A store that keeps its history as one list of records, newest first.
class ClipboardRecordStore {
public:
    virtual ~ClipboardRecordStore() = default;

    virtual std::vector<ClipboardRecord>& records() = 0;
    virtual const std::vector<ClipboardRecord>& records() const = 0;
};

// A history held in memory only.
class InMemoryClipboardStore final : public ClipboardRecordStore {
public:
    InMemoryClipboardStore() = default;
    explicit InMemoryClipboardStore(std::vector<ClipboardRecord> records) : records_(std::move(records)) {}

    std::vector<ClipboardRecord>& records() override { return records_; }
    const std::vector<ClipboardRecord>& records() const override { return records_; }

    // Puts the record first unless a stored record has the same content hash; then
    // nothing changes and the result is false.
    bool insertIfNew(const ClipboardRecord& record);

private:
    std::vector<ClipboardRecord> records_;
};

namespace RetentionCleaner {

// Removes the records that are not favourites and were created more than
// `retentionDays` days before `now`, the days held to 1 ... 365 (so 0 keeps one day,
// not everything). Returns the image paths of the removed records that no kept record
// uses, in the order of the removed records (a path of two removed records twice).
std::vector<std::string> cleanup(ClipboardRecordStore& store, std::int64_t retentionDays, Date now);

} // namespace RetentionCleaner

} // namespace tavrilune
