#include "app/panels/history/HistoryCardValues.h"

#include <algorithm>

#include <QStringList>
#include <QVariantList>

#include "app/panels/design/PanelDesign.h"
#include "app/platform/QtStrings.h"
#include "core/clipboard/FileRecordSupport.h"
#include "core/history/ClipboardGroupColors.h"
#include "core/history/HistoryCardPresentation.h"
#include "core/history/HistoryRecordColorInfo.h"
#include "core/model/PanelTexts.h"
#include "core/support/Text.h"

namespace tavrilune {

namespace {

// Long texts reach QML cut to what a card can show.
constexpr std::size_t kShownGraphemes = 240;
// Enough for every record of a long history window; beyond it the counts start over.
constexpr std::size_t kCountTextLimit = 4096;

QString shown(const std::string& text) { return qString(Text::graphemePrefix(text, kShownGraphemes)); }

void insertTint(QVariantMap& card, const HistoryPanelItem& item) {
    const HistoryCardPresentation::PanelTint tint = HistoryCardPresentation::panelTint(item);
    if (const auto* role = std::get_if<ThemePaletteRole>(&tint)) {
        card.insert("tintRole", qString(rawValue(*role)));
    } else {
        card.insert("tintRole", QString());
        card.insert("tintColor", PanelDesign::toQColor(std::get<ThemeColor>(tint)));
    }
}

// What a tile of a folder mosaic or of the folder popover draws.
QVariantMap tileCard(const ClipboardRecord& record) {
    const std::optional<std::string> host =
        record.urlString ? HistoryCardPresentation::linkHost(*record.urlString) : std::nullopt;
    return QVariantMap{
        {"id", qString(record.id.uuidString())},
        {"kind", qString(rawValue(record.kind))},
        {"preview", shown(record.preview)},
        {"linkHost", host ? qString(*host) : QString()},
        {"imagePath", qString(record.imagePath.value_or(std::string()))},
        {"fileName", qString(HistoryCardPresentation::fileName(record))},
    };
}

QStringList inspectedFilePaths(const ClipboardRecord& record) {
    QStringList paths;
    for (const std::string& path : record.filePaths()) {
        if (static_cast<std::size_t>(paths.size()) == FileRecordSupport::summarizedPathLimit) {
            break;
        }
        paths.append(qString(path));
    }
    return paths;
}

} // namespace

HistoryCardValues::HistoryCardValues(std::shared_ptr<const Clock> clock, Calendar calendar)
    : clock_(std::move(clock)), calendar_(std::move(calendar)) {}

QVariantMap HistoryCardValues::card(const HistoryPanelItem& item, Date now) const {
    if (const ClipboardRecord* record = item.asRecord()) {
        return recordCard(item, *record, now);
    }
    if (const HistoryPanelItem::Member* member = item.asMember()) {
        QVariantMap result = recordCard(item, member->record, now);
        result.insert("groupID", qString(member->groupID.uuidString()));
        return result;
    }
    if (const TodoItem* todo = item.asTodo()) {
        return todoCard(item, *todo, now);
    }
    if (const QRCodeRecord* code = item.asQRCode()) {
        return qrCodeCard(item, *code, now);
    }
    return groupCard(item, *item.asGroup(), now);
}

QString HistoryCardValues::timedText(const HistoryPanelItem& item, Date at) const {
    if (const ClipboardRecord* record = item.asRecord()) {
        return qString(panelRelativeAge(record->createdAt, at));
    }
    if (const HistoryPanelItem::Member* member = item.asMember()) {
        return qString(panelRelativeAge(member->record.createdAt, at));
    }
    if (const TodoItem* todo = item.asTodo()) {
        const std::optional<HistoryCardPresentation::TodoDueStatus> due =
            HistoryCardPresentation::todoDueStatus(*todo, at, calendar_);
        return qString(panelRelativeAge(todo->createdAt, at)) + '\n' + (due ? qString(due->text) : QString());
    }
    if (const QRCodeRecord* code = item.asQRCode()) {
        return qString(panelRelativeAge(code->createdAt, at));
    }
    return qString(panelRelativeAge(item.asGroup()->group.updatedAt, at));
}

QVariantMap HistoryCardValues::recordCard(const HistoryPanelItem& item, const ClipboardRecord& record, Date now) const {
    QVariantMap card = tileCard(record);
    card.insert("kindTitle", qString(HistoryCardPresentation::kindTitle(record.kind)));
    card.insert("filePaths", inspectedFilePaths(record));
    card.insert("createdAt", record.createdAt.secondsSince1970);
    card.insert("ageText", qString(panelRelativeAge(record.createdAt, now)));
    card.insert("isFavorite", record.isFavorite());
    card.insert("sourceName", qString(record.sourceApplicationName.value_or(std::string())));
    card.insert("sourceIdentity", qString(record.sourceApplicationBundleIdentifier.value_or(std::string())));
    const std::optional<HistoryRecordColorInfo> color = HistoryRecordColorInfo::of(record);
    card.insert("isColor", color.has_value());
    if (color) {
        card.insert("fillColor", PanelDesign::toQColor(color->fill));
        card.insert("inkColor", PanelDesign::toQColor(color->ink));
        card.insert("mutedInkColor", PanelDesign::toQColor(color->mutedInk));
    }
    card.insert("accessibilityLabel", qString(HistoryCardPresentation::accessibilityLabel(item)));
    insertTint(card, item);
    card.insert("countText", countText(record));
    return card;
}

QVariantMap HistoryCardValues::todoCard(const HistoryPanelItem& item, const TodoItem& todo, Date now) const {
    QVariantMap card{
        {"id", qString(todo.id.uuidString())},
        {"title", shown(todo.title)},
        {"detail", shown(Text::trimmed(todo.detail))},
        {"isCompleted", todo.isCompleted},
        {"categoryPath", qString(todo.categoryPath)},
        {"createdAt", todo.createdAt.secondsSince1970},
        {"ageText", qString(panelRelativeAge(todo.createdAt, now))},
        {"accessibilityLabel", qString(HistoryCardPresentation::accessibilityLabel(item))},
    };
    const std::optional<HistoryCardPresentation::TodoDueStatus> due =
        HistoryCardPresentation::todoDueStatus(todo, now, calendar_);
    card.insert("hasDueStatus", due.has_value());
    card.insert("dueText", due ? qString(due->text) : QString());
    card.insert("dueSymbol", due ? qString(due->symbol) : QString());
    card.insert("dueAccent", qString(rawValue(due ? due->accent : ThemePaletteRole::textMuted)));
    insertTint(card, item);
    return card;
}

QVariantMap HistoryCardValues::qrCodeCard(const HistoryPanelItem& item, const QRCodeRecord& code, Date now) const {
    QVariantMap card{
        {"id", qString(code.id.uuidString())},
        {"content", shown(code.content)},
        {"imagePath", qString(code.imagePath)},
        {"createdAt", code.createdAt.secondsSince1970},
        {"ageText", qString(panelRelativeAge(code.createdAt, now))},
        {"accessibilityLabel", qString(HistoryCardPresentation::accessibilityLabel(item))},
    };
    insertTint(card, item);
    return card;
}

QVariantMap HistoryCardValues::groupCard(const HistoryPanelItem& item, const ClipboardGroupSummary& summary,
                                         Date now) const {
    namespace Mosaic = HistoryCardPresentation::GroupMosaic;
    const std::size_t tileCount = Mosaic::tileCount(summary);
    QVariantList previews;
    for (std::size_t index = 0; index < tileCount; ++index) {
        previews.append(tileCard(summary.previewRecords[index]));
    }
    QVariantMap card = folderValue(summary.group);
    card.insert(QVariantMap{
        {"memberCount", static_cast<qint64>(summary.memberCount)},
        {"countText", QStringLiteral("%1 条").arg(summary.memberCount)},
        {"updatedAt", summary.group.updatedAt.secondsSince1970},
        {"ageText", qString(panelRelativeAge(summary.group.updatedAt, now))},
        {"previewRecords", previews},
        {"mosaicTileHeight", Mosaic::tileHeight(tileCount)},
        {"accessibilityLabel", qString(HistoryCardPresentation::accessibilityLabel(item))},
    });
    insertTint(card, item);
    return card;
}

QVariantMap folderValue(const ClipboardGroup& folder) {
    return QVariantMap{
        {"id", qString(folder.id.uuidString())},
        {"name", qString(folder.name)},
        {"colorIndex", static_cast<qint64>(folder.colorIndex)},
        {"folderColor", PanelDesign::toQColor(ClipboardGroupColors::color(folder.colorIndex))},
    };
}

QString HistoryCardValues::countText(const ClipboardRecord& record) const {
    std::string key = record.id.uuidString() + '\n' + record.contentHash;
    if (const auto found = countTexts_.find(key); found != countTexts_.end()) {
        return found->second;
    }
    if (countTexts_.size() >= kCountTextLimit) {
        countTexts_.clear();
    }
    return countTexts_.emplace(std::move(key), qString(panelCharacterCountText(record))).first->second;
}

} // namespace tavrilune
