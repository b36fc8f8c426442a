#include "core/history/HistoryPanelItem.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <type_traits>
#include <unordered_map>

#include "core/history/FuzzySearch.h"
#include "core/support/Text.h"

namespace tavrilune {

bool showsHistoryRecords(HistoryFilter filter) {
    return filter != HistoryFilter::todos && filter != HistoryFilter::qrCodes;
}

bool showsGroupCards(HistoryFilter filter) { return filter == HistoryFilter::favorites; }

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
    if (const ClipboardRecord* record = asRecord()) {
        return *record;
    }
    if (const Member* member = asMember()) {
        return member->record;
    }
    return std::nullopt;
}

std::optional<ClipboardGroupSummary> HistoryPanelItem::groupSummary() const {
    if (const ClipboardGroupSummary* summary = asGroup()) {
        return *summary;
    }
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
    if (const TodoItem* todo = asTodo()) {
        return todoPasteRecord(*todo);
    }
    if (const QRCodeRecord* code = asQRCode()) {
        return qrCodePasteRecord(*code);
    }
    return record();
}

bool HistoryPanelItem::isHistoryRecord() const { return asRecord() != nullptr || asMember() != nullptr; }

namespace HistoryPanelItems {

namespace {

// The folded search text; absent when only blanks were typed, which lists everything.
std::optional<std::string> searchNeedle(const std::string& query) {
    const std::string trimmed = Text::trimmed(query);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    return FuzzySearch::normalize(trimmed);
}

bool matches(const std::optional<std::string>& needle, const std::string& candidate) {
    return !needle || FuzzySearch::matches(*needle, FuzzySearch::normalize(candidate));
}

std::vector<HistoryPanelItem> todoItems(std::span<const TodoItem> todos, const std::optional<std::string>& needle,
                                        Date now, const Calendar& calendar) {
    std::vector<HistoryPanelItem> result;
    const std::vector<TodoItem> all(todos.begin(), todos.end());
    for (TodoItem& todo : TodoListPresentation::items(all, TodoListFilter::all, std::nullopt, now, calendar)) {
        if (matches(needle, todo.title + " " + todo.detail)) {
            result.push_back(HistoryPanelItem::todo(std::move(todo)));
        }
    }
    return result;
}

std::vector<HistoryPanelItem> qrCodeItems(std::span<const QRCodeRecord> stored,
                                          const std::optional<std::string>& needle) {
    std::vector<QRCodeRecord> codes(stored.begin(), stored.end());
    std::stable_sort(codes.begin(), codes.end(),
                     [](const QRCodeRecord& a, const QRCodeRecord& b) { return a.createdAt > b.createdAt; });
    std::vector<HistoryPanelItem> result;
    for (QRCodeRecord& code : codes) {
        if (matches(needle, code.content)) {
            result.push_back(HistoryPanelItem::qrCode(std::move(code)));
        }
    }
    return result;
}

// Most recently changed first; ties go to the greater id text, so the order is total.
bool groupOrder(const ClipboardGroupSummary& a, const ClipboardGroupSummary& b) {
    if (a.group.updatedAt != b.group.updatedAt) {
        return a.group.updatedAt > b.group.updatedAt;
    }
    return a.group.id.uuidString() > b.group.id.uuidString();
}

std::vector<ClipboardGroupSummary> matchingGroups(std::span<const ClipboardGroupSummary> groups,
                                                  const std::optional<std::string>& needle) {
    std::vector<ClipboardGroupSummary> result;
    std::copy_if(groups.begin(), groups.end(), std::back_inserter(result),
                 [&](const ClipboardGroupSummary& summary) { return matches(needle, summary.group.name); });
    std::stable_sort(result.begin(), result.end(), groupOrder);
    return result;
}

// Looks up the cards of the previous list; each stands for at most one new card.
class PreviousCards {
public:
    explicit PreviousCards(std::span<const HistoryPanelItem> previous) : previous_(previous), taken_(previous.size()) {
        index_.reserve(previous.size());
        for (std::size_t i = 0; i < previous.size(); ++i) {
            index_.try_emplace(previous[i].id(), i);
        }
    }

    // The previous card with `id` when `equal` holds for it and it stands for no other.
    template <typename Equal>
    bool takeEqual(const HistoryPanelItemID& id, Equal equal) {
        const auto found = index_.find(id);
        if (found == index_.end() || taken_[found->second] || !equal(previous_[found->second])) {
            return false;
        }
        taken_[found->second] = true;
        return true;
    }

private:
    std::span<const HistoryPanelItem> previous_;
    std::vector<bool> taken_;
    std::unordered_map<HistoryPanelItemID, std::size_t> index_;
};

void appendBuilt(std::vector<RebuiltItem>& result, std::vector<HistoryPanelItem> built, PreviousCards& previous) {
    for (HistoryPanelItem& item : built) {
        HistoryPanelItemID id = item.id();
        if (previous.takeEqual(id, [&](const HistoryPanelItem& card) { return card == item; })) {
            result.push_back(RebuiltItem{std::move(id), std::nullopt});
        } else {
            result.push_back(RebuiltItem{std::move(id), std::move(item)});
        }
    }
}

// The records are the store's answer to the search already and are not searched again.
// They are compared with the cards shown in place and copied only when new or changed.
void appendTimeline(std::vector<RebuiltItem>& result, const Input& input, const std::optional<std::string>& needle,
                    PreviousCards& previous) {
    if (input.filter == HistoryFilter::favorites) {
        std::vector<HistoryPanelItem> groups;
        for (ClipboardGroupSummary& summary : matchingGroups(input.groups, needle)) {
            groups.push_back(HistoryPanelItem::group(std::move(summary)));
        }
        appendBuilt(result, std::move(groups), previous);
    }
    result.reserve(result.size() + input.records.size());
    for (const ClipboardRecord& record : input.records) {
        HistoryPanelItemID id = HistoryPanelItemID::record(record.id);
        if (previous.takeEqual(id, [&](const HistoryPanelItem& card) {
                const ClipboardRecord* shown = card.asRecord();
                return shown != nullptr && *shown == record;
            })) {
            result.push_back(RebuiltItem{std::move(id), std::nullopt});
        } else {
            result.push_back(RebuiltItem{std::move(id), HistoryPanelItem::record(record)});
        }
    }
}

} // namespace

std::vector<RebuiltItem> rebuilt(const Input& input, const Clock& clock, const Calendar& calendar,
                                 std::span<const HistoryPanelItem> previous) {
    const std::optional<std::string> needle = searchNeedle(input.query);
    PreviousCards cards(previous);
    std::vector<RebuiltItem> result;
    switch (input.filter) {
    case HistoryFilter::todos: appendBuilt(result, todoItems(input.todos, needle, clock.now(), calendar), cards); break;
    case HistoryFilter::qrCodes: appendBuilt(result, qrCodeItems(input.qrCodes, needle), cards); break;
    default: appendTimeline(result, input, needle, cards); break;
    }
    return result;
}

std::vector<HistoryPanelItem> items(const Input& input, const Clock& clock, const Calendar& calendar) {
    std::vector<HistoryPanelItem> result;
    for (RebuiltItem& entry : rebuilt(input, clock, calendar, {})) {
        result.push_back(std::move(*entry.item));
    }
    return result;
}

} // namespace HistoryPanelItems

} // namespace tavrilune

std::size_t std::hash<tavrilune::HistoryPanelItemID>::operator()(
    const tavrilune::HistoryPanelItemID& id) const noexcept {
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
