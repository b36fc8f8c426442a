#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/history/ClipboardGroup.h"
#include "core/model/ClipboardRecord.h"
#include "core/model/HistoryFilter.h"
#include "core/model/QRCodeRecord.h"
#include "core/model/TodoItem.h"
#include "core/support/Calendar.h"
#include "core/support/Clock.h"
#include "core/support/Uuid.h"

namespace tavrilune {

// Whether the filter lists clipboard records (the todo and QR-code filters do not).
bool showsHistoryRecords(HistoryFilter filter);
// Whether the filter lists folder cards: only the favourites filter.
bool showsGroupCards(HistoryFilter filter);
// Whether records can be multi-selected under the filter.
bool allowsRecordSelection(HistoryFilter filter);

// The identity of a card: the selection, anchor and drag key of every history surface.
// Cases differ even for equal UUIDs: a record and a todo with one id are different
// cards, and so are a record and the same record shown inside a folder.
struct HistoryPanelItemID {
    struct Record {
        Uuid id;
        friend bool operator==(const Record&, const Record&) = default;
    };
    struct Todo {
        Uuid id;
        friend bool operator==(const Todo&, const Todo&) = default;
    };
    struct QRCode {
        Uuid id;
        friend bool operator==(const QRCode&, const QRCode&) = default;
    };
    struct Group {
        Uuid id;
        friend bool operator==(const Group&, const Group&) = default;
    };
    struct Member {
        Uuid group;
        Uuid record;
        friend bool operator==(const Member&, const Member&) = default;
    };

    std::variant<Record, Todo, QRCode, Group, Member> value;

    static HistoryPanelItemID record(Uuid id) { return {Record{id}}; }
    static HistoryPanelItemID todo(Uuid id) { return {Todo{id}}; }
    static HistoryPanelItemID qrCode(Uuid id) { return {QRCode{id}}; }
    static HistoryPanelItemID group(Uuid id) { return {Group{id}}; }
    static HistoryPanelItemID member(Uuid group, Uuid record) { return {Member{group, record}}; }

    friend bool operator==(const HistoryPanelItemID&, const HistoryPanelItemID&) = default;
};

// One card of a history list.
struct HistoryPanelItem {
    // A record shown inside an open folder.
    struct Member {
        Uuid groupID;
        ClipboardRecord record;
        friend bool operator==(const Member&, const Member&) = default;
    };

    std::variant<ClipboardRecord, TodoItem, QRCodeRecord, ClipboardGroupSummary, Member> value;

    static HistoryPanelItem record(ClipboardRecord record) { return {std::move(record)}; }
    static HistoryPanelItem todo(TodoItem todo) { return {std::move(todo)}; }
    static HistoryPanelItem qrCode(QRCodeRecord code) { return {std::move(code)}; }
    static HistoryPanelItem group(ClipboardGroupSummary summary) { return {std::move(summary)}; }
    static HistoryPanelItem member(Uuid groupID, ClipboardRecord record) {
        return {Member{groupID, std::move(record)}};
    }

    // The case's payload, or nullptr when the item is another case.
    const ClipboardRecord* asRecord() const { return std::get_if<ClipboardRecord>(&value); }
    const TodoItem* asTodo() const { return std::get_if<TodoItem>(&value); }
    const QRCodeRecord* asQRCode() const { return std::get_if<QRCodeRecord>(&value); }
    const ClipboardGroupSummary* asGroup() const { return std::get_if<ClipboardGroupSummary>(&value); }
    const Member* asMember() const { return std::get_if<Member>(&value); }

    HistoryPanelItemID id() const;
    // The stored record of a record or member card.
    std::optional<ClipboardRecord> record() const;
    std::optional<ClipboardGroupSummary> groupSummary() const;
    // The id the card's look is derived from; a member card shares its record's.
    Uuid stableUUID() const;
    // What activating the card pastes: the record itself, or a record made on the spot
    // (never stored) for a todo or a QR code; nothing for a folder, which opens instead.
    std::optional<ClipboardRecord> pasteRecord() const;
    // True for cards of stored records, which paste through the history's own path.
    bool isHistoryRecord() const;

    friend bool operator==(const HistoryPanelItem&, const HistoryPanelItem&) = default;
};

namespace HistoryPanelItems {

// The raw material of one list, read in place: the store's lists are not copied.
struct Input {
    HistoryFilter filter = HistoryFilter::all;
    // The store's answer to the current search and filter, in its order.
    std::span<const ClipboardRecord> records;
    std::span<const ClipboardGroupSummary> groups;
    std::span<const TodoItem> todos;
    std::span<const QRCodeRecord> qrCodes;
    // The search text as typed.
    std::string query;
};

// The cards a history panel shows. The todo and QR-code filters list those, searched
// and ordered here; every other filter lists the records as given, preceded under the
// favourites filter by the folders whose names match, most recently changed first.
std::vector<HistoryPanelItem> items(const Input& input, const Clock& clock, const Calendar& calendar);

// One card of a rebuilt list.
struct RebuiltItem {
    HistoryPanelItemID id;
    // Absent when the previous list holds an equal card with this id, which stands for
    // it as it is.
    std::optional<HistoryPanelItem> item;
};

// The cards of items(), built against the list shown so far: a card equal to one of
// `previous` is not built again. A history window can hold tens of megabytes of text,
// and after a capture only the new record is copied.
std::vector<RebuiltItem> rebuilt(const Input& input, const Clock& clock, const Calendar& calendar,
                                 std::span<const HistoryPanelItem> previous);

} // namespace HistoryPanelItems

} // namespace tavrilune

template <>
struct std::hash<tavrilune::HistoryPanelItemID> {
    std::size_t operator()(const tavrilune::HistoryPanelItemID& id) const noexcept;
};
