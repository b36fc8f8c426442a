// Folders (groups) of favourite records and their members in the SQLite store.

#include <algorithm>

#include "core/storage/SQLiteDatabaseStore.h"
#include "core/storage/SQLiteRecordRows.h"
#include "core/support/Text.h"

namespace tavrilune {

namespace {

// Stored colour indexes always name one of the eight palette colours.
std::int64_t storedColorIndex(std::int64_t colorIndex) { return colorIndex & 7; }

// Members added together are ordered by the call: each one a microsecond older than the
// one before it.
constexpr double kMemberSpacing = -0.000001;

std::vector<std::string> uuidTexts(const std::vector<Uuid>& ids) {
    std::vector<std::string> texts;
    texts.reserve(ids.size());
    for (const Uuid& id : ids) {
        texts.push_back(id.uuidString());
    }
    return texts;
}

} // namespace

std::vector<ClipboardGroupSummary> SQLiteDatabaseStore::fetchGroups() {
    const std::vector<ClipboardGroupSummary> groups = queryRows(
        "SELECT g.id, g.name, g.color_index, g.created_at, g.updated_at, (SELECT COUNT(*) FROM "
        "clipboard_group_members m WHERE m.group_id = g.id) FROM clipboard_groups g ORDER BY g.updated_at DESC, "
        "g.id DESC",
        {}, [](const SQLiteRow& row) {
            const std::optional<Uuid> id = Uuid::fromString(row.text(0));
            if (!id) {
                throw SQLiteDatabaseError::invalidRow("group");
            }
            ClipboardGroupSummary summary;
            summary.group = ClipboardGroup(*id, row.text(1), row.int64(2), row.date(3), row.date(4));
            summary.memberCount = row.int64(5);
            return summary;
        });
    std::vector<ClipboardGroupSummary> summaries;
    summaries.reserve(groups.size());
    for (ClipboardGroupSummary summary : groups) {
        summary.previewRecords =
            fetchGroupMembers(summary.group.id, static_cast<std::int64_t>(ClipboardGroupSummary::previewLimit));
        summaries.push_back(std::move(summary));
    }
    return summaries;
}

std::vector<ClipboardRecord> SQLiteDatabaseStore::fetchGroupMembers(const Uuid& groupID, std::int64_t limit) {
    const std::vector<std::string> ids =
        queryRows("SELECT r.id FROM clipboard_group_members m JOIN clipboard_records r ON r.id = m.record_id WHERE "
                  "m.group_id = ? ORDER BY m.added_at DESC, r.id DESC LIMIT ?",
                  {SQLiteBinding::text(groupID.uuidString()), SQLiteBinding::int64(std::max<std::int64_t>(limit, 1))},
                  [](const SQLiteRow& row) { return row.text(0); });
    return recordsWithIDs(ids);
}

std::unordered_map<Uuid, std::vector<Uuid>> SQLiteDatabaseStore::fetchGroupMembershipIndex() {
    std::unordered_map<Uuid, std::vector<Uuid>> index;
    forEachRow("SELECT m.record_id, m.group_id FROM clipboard_group_members m JOIN clipboard_groups g ON g.id = "
               "m.group_id ORDER BY g.created_at ASC, g.id ASC",
               {}, [&](const SQLiteRow& row) {
                   const std::optional<Uuid> recordID = Uuid::fromString(row.text(0));
                   const std::optional<Uuid> groupID = Uuid::fromString(row.text(1));
                   if (recordID && groupID) {
                       index[*recordID].push_back(*groupID);
                   }
               });
    return index;
}

void SQLiteDatabaseStore::insertMembership(const std::vector<Uuid>& recordIDs, const Uuid& groupID, Date date) {
    if (recordIDs.empty()) {
        return;
    }
    const std::string group = groupID.uuidString();
    for (std::size_t offset = 0; offset < recordIDs.size(); ++offset) {
        const std::string record = recordIDs[offset].uuidString();
        // An earlier favourite date is kept.
        execute("UPDATE clipboard_records SET favorited_at = ? WHERE id = ? AND favorited_at IS NULL",
                {SQLiteBinding::doubleValue(date.secondsSince1970), SQLiteBinding::text(record)});
        // An existing member keeps its place; a missing record adds nothing.
        execute("INSERT INTO clipboard_group_members(group_id, record_id, added_at) SELECT ?, id, ? FROM "
                "clipboard_records WHERE id = ? ON CONFLICT(group_id, record_id) DO NOTHING",
                {SQLiteBinding::text(group),
                 SQLiteBinding::doubleValue(date.secondsSince1970 + static_cast<double>(offset) * kMemberSpacing),
                 SQLiteBinding::text(record)});
    }
    execute("UPDATE clipboard_groups SET updated_at = MAX(updated_at, ?) WHERE id = ?",
            {SQLiteBinding::doubleValue(date.secondsSince1970), SQLiteBinding::text(group)});
}

void SQLiteDatabaseStore::createGroup(const ClipboardGroup& group, const std::vector<Uuid>& recordIDs) {
    performWriteKeepingHistoryCache([&] {
        execute("INSERT INTO clipboard_groups(id, name, color_index, created_at, updated_at) VALUES(?,?,?,?,?)",
                {SQLiteBinding::text(group.id.uuidString()), SQLiteBinding::text(group.name),
                 SQLiteBinding::int64(storedColorIndex(group.colorIndex)),
                 SQLiteBinding::doubleValue(group.createdAt.secondsSince1970),
                 SQLiteBinding::doubleValue(group.updatedAt.secondsSince1970)});
        insertMembership(recordIDs, group.id, group.createdAt);
        recordChange();
        return uuidTexts(recordIDs);
    });
}

void SQLiteDatabaseStore::updateGroup(const Uuid& id, const std::optional<std::string>& name,
                                      std::optional<std::int64_t> colorIndex, Date date) {
    const std::string group = id.uuidString();
    performWriteKeepingHistoryCache([&] {
        if (name) {
            const std::string trimmedName = Text::trimmed(*name);
            if (!trimmedName.empty()) {
                execute("UPDATE clipboard_groups SET name = ? WHERE id = ?",
                        {SQLiteBinding::text(trimmedName), SQLiteBinding::text(group)});
            }
        }
        if (colorIndex) {
            execute("UPDATE clipboard_groups SET color_index = ? WHERE id = ?",
                    {SQLiteBinding::int64(storedColorIndex(*colorIndex)), SQLiteBinding::text(group)});
        }
        execute("UPDATE clipboard_groups SET updated_at = MAX(updated_at, ?) WHERE id = ?",
                {SQLiteBinding::doubleValue(date.secondsSince1970), SQLiteBinding::text(group)});
        recordChange();
        return std::vector<std::string>();
    });
}

void SQLiteDatabaseStore::deleteGroup(const Uuid& id) {
    performWriteKeepingHistoryCache([&] {
        // The members may belong to no folder afterwards.
        std::vector<std::string> members =
            queryRows("SELECT record_id FROM clipboard_group_members WHERE group_id = ?",
                      {SQLiteBinding::text(id.uuidString())}, [](const SQLiteRow& row) { return row.text(0); });
        execute("DELETE FROM clipboard_groups WHERE id = ?", {SQLiteBinding::text(id.uuidString())});
        recordChange();
        return members;
    });
}

void SQLiteDatabaseStore::setGroupMembership(const std::vector<Uuid>& recordIDs, const Uuid& groupID, bool isMember,
                                             Date date) {
    requireConnection();
    if (recordIDs.empty()) {
        return;
    }
    const std::string group = groupID.uuidString();
    performWriteKeepingHistoryCache([&] {
        const std::vector<SQLiteRow> rows =
            queryRows("SELECT COUNT(*) FROM clipboard_groups WHERE id = ?", {SQLiteBinding::text(group)});
        if (rows.empty()) {
            throw SQLiteDatabaseError::invalidRow("empty result");
        }
        if (rows.front().int64(0) < 1) {
            throw SQLiteDatabaseError::invalidRow("分组已被删除");
        }
        if (isMember) {
            insertMembership(recordIDs, groupID, date);
        } else {
            for (const Uuid& record : recordIDs) {
                execute("DELETE FROM clipboard_group_members WHERE group_id = ? AND record_id = ?",
                        {SQLiteBinding::text(group), SQLiteBinding::text(record.uuidString())});
            }
        }
        recordChange();
        return uuidTexts(recordIDs);
    });
}

} // namespace tavrilune
