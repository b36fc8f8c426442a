#include "core/history/HistoryPanelItem.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <type_traits>

#include "core/history/FuzzySearch.h"
#include "core/support/Text.h"

namespace tavrilune {

bool showsHistoryRecords(HistoryFilter filter) {
    return filter != HistoryFilter::todos && filter != HistoryFilter::qrCodes;
}

bool showsGroupCards(HistoryFilter filter) {
    return filter == HistoryFilter::favorites;
}

bool allowsRecordSelection(HistoryFilter filter) {
    return filter != HistoryFilter::todos && filter != HistoryFilter::qrCodes;
}

namespace {

template <typename... Cases>
struct Overloaded : Cases... {
    using Cases::operator()...;
};
template <typename... Cases>
Overloaded(Cases...) -> Overloaded<Cases...>;

ClipboardRecord todoPasteRecord(const TodoItem& todo) {
    ClipboardRecord record;
    record.id = todo.id;
    record.kind = ClipboardKind::text;
    record.preview = todo.title;
    const std::string detail = Text::trimmed(todo.detail);
    record.text = detail.empty() ? todo.title : todo.title + "\n" + detail;
    record.contentHash = "todo:" + todo.id.uuidString();
    record.createdAt = todo.createdAt;
    return record;
}

// Of kind image, so that pasting it pastes the QR picture.
ClipboardRecord qrCodePasteRecord(const QRCodeRecord& code) {
    ClipboardRecord record;
    record.id = code.id;
    record.kind = ClipboardKind::image;
    record.preview = code.content;
    record.imagePath = code.imagePath;
    record.contentHash = "qr:" + code.id.uuidString();
    record.createdAt = code.createdAt;
    return record;
}

} // namespace

HistoryPanelItemID HistoryPanelItem::id() const {
    return std::visit(
        Overloaded{
            [](const ClipboardRecord& record) { return HistoryPanelItemID::record(record.id); },
            [](const TodoItem& todo) { return HistoryPanelItemID::todo(todo.id); },
            [](const QRCodeRecord& code) { return HistoryPanelItemID::qrCode(code.id); },
            [](const ClipboardGroupSummary& summary) { return HistoryPanelItemID::group(summary.group.id); },
            [](const Member& member) { return HistoryPanelItemID::member(member.groupID, member.record.id); },
        },
        value);
}

std::optional<ClipboardRecord> HistoryPanelItem::record() const {
    if (const ClipboardRecord* record = asRecord()) return *record;
    if (const Member* member = asMember()) return member->record;
    return std::nullopt;
}

std::optional<ClipboardGroupSummary> HistoryPanelItem::groupSummary() const {
    if (const ClipboardGroupSummary* summary = asGroup()) return *summary;
    return std::nullopt;
}

Uuid HistoryPanelItem::stableUUID() const {
    return std::visit(Overloaded{
                          [](const ClipboardRecord& record) { return record.id; },
                          [](const TodoItem& todo) { return todo.id; },
                          [](const QRCodeRecord& code) { return code.id; },
                          [](const ClipboardGroupSummary& summary) { return summary.group.id; },
                          [](const Member& member) { return member.record.id; },
                      },
                      value);
}

std::optional<ClipboardRecord> HistoryPanelItem::pasteRecord() const {
    if (const TodoItem* todo = asTodo()) return todoPasteRecord(*todo);
    if (const QRCodeRecord* code = asQRCode()) return qrCodePasteRecord(*code);
    return record();
}

bool HistoryPanelItem::isHistoryRecord() const {
    return asRecord() != nullptr || asMember() != nullptr;
}

namespace HistoryPanelItems {

namespace {

// The folded search text; absent when only blanks were typed, which lists everything.
std::optional<std::string> searchNeedle(const std::string& query) {
    const std::string trimmed = Text::trimmed(query);
    if (trimmed.empty()) return std::nullopt;
    return FuzzySearch::normalize(trimmed);
}

bool matches(const std::optional<std::string>& needle, const std::string& candidate) {
    return !needle || FuzzySearch::matches(*needle, FuzzySearch::normalize(candidate));
}

std::vector<HistoryPanelItem> todoItems(const std::vector<TodoItem>& todos, const std::optional<std::string>& needle,
                                        Date now, const Calendar& calendar) {
    std::vector<HistoryPanelItem> result;
    for (TodoItem& todo : TodoListPresentation::items(todos, TodoListFilter::all, std::nullopt, now, calendar)) {
        if (matches(needle, todo.title + " " + todo.detail)) result.push_back(HistoryPanelItem::todo(std::move(todo)));
    }
    return result;
}

std::vector<HistoryPanelItem> qrCodeItems(std::vector<QRCodeRecord> codes, const std::optional<std::string>& needle) {
    std::stable_sort(codes.begin(), codes.end(),
                     [](const QRCodeRecord& a, const QRCodeRecord& b) { return a.createdAt > b.createdAt; });
    std::vector<HistoryPanelItem> result;
    for (QRCodeRecord& code : codes) {
        if (matches(needle, code.content)) result.push_back(HistoryPanelItem::qrCode(std::move(code)));
    }
    return result;
}

// Most recently changed first; ties go to the greater id text, so the order is total.
bool groupOrder(const ClipboardGroupSummary& a, const ClipboardGroupSummary& b) {
    if (a.group.updatedAt != b.group.updatedAt) return a.group.updatedAt > b.group.updatedAt;
    return a.group.id.uuidString() > b.group.id.uuidString();
}

std::vector<ClipboardGroupSummary> matchingGroups(const std::vector<ClipboardGroupSummary>& groups,
                                                  const std::optional<std::string>& needle) {
    std::vector<ClipboardGroupSummary> result;
    std::copy_if(groups.begin(), groups.end(), std::back_inserter(result),
                 [&](const ClipboardGroupSummary& summary) { return matches(needle, summary.group.name); });
    std::stable_sort(result.begin(), result.end(), groupOrder);
    return result;
}

// The records are the store's answer to the search already and are not searched again.
std::vector<HistoryPanelItem> timeline(const Input& input, const std::optional<std::string>& needle) {
    std::vector<HistoryPanelItem> result;
    if (input.filter == HistoryFilter::favorites) {
        for (ClipboardGroupSummary& summary : matchingGroups(input.groups, needle)) {
            result.push_back(HistoryPanelItem::group(std::move(summary)));
        }
    }
    result.reserve(result.size() + input.records.size());
    for (const ClipboardRecord& record : input.records) result.push_back(HistoryPanelItem::record(record));
    return result;
}

} // namespace

std::vector<HistoryPanelItem> items(const Input& input, const Clock& clock, const Calendar& calendar) {
    const std::optional<std::string> needle = searchNeedle(input.query);
    switch (input.filter) {
    case HistoryFilter::todos:
        return todoItems(input.todos, needle, clock.now(), calendar);
    case HistoryFilter::qrCodes:
        return qrCodeItems(input.qrCodes, needle);
    default:
        return timeline(input, needle);
    }
}

} // namespace HistoryPanelItems

} // namespace tavrilune

std::size_t std::hash<tavrilune::HistoryPanelItemID>::operator()(const tavrilune::HistoryPanelItemID& id) const noexcept {
    std::size_t seed = id.value.index();
    const auto mix = [&seed](const tavrilune::Uuid& uuid) {
        seed ^= std::hash<tavrilune::Uuid>{}(uuid) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    };
    std::visit(
        [&](const auto& payload) {
            if constexpr (std::is_same_v<std::decay_t<decltype(payload)>, tavrilune::HistoryPanelItemID::Member>) {
                mix(payload.group);
                mix(payload.record);
            } else {
                mix(payload.id);
            }
        },
        id.value);
    return seed;
}
