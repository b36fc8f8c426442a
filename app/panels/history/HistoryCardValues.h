#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include <QString>
#include <QVariantMap>

#include "core/history/HistoryPanelItem.h"
#include "core/support/Calendar.h"
#include "core/support/Clock.h"

namespace tavrilune {

// The value a history card binds to: everything its views draw, worked out here so that
// QML decides nothing and never sees a record's full text. Ages and a todo's due status
// read as at the moment the value is made for. Main thread only.
//
// Records and folder members: id, kind, kindTitle, preview, linkHost (empty without
// one), imagePath, filePaths (the first 50), fileName, createdAt, ageText, isFavorite,
// sourceName, sourceIdentity, isColor with fillColor, inkColor and mutedInkColor,
// accessibilityLabel, tintRole or tintColor, countText; members add groupID.
// Todos: id, title, detail (trimmed), isCompleted, categoryPath, ageText,
// hasDueStatus with dueText, dueSymbol and dueAccent (a palette role), accessibilityLabel,
// tintRole. QR codes: id, content, imagePath, ageText, accessibilityLabel, tintRole.
// Folders: id, name, colorIndex, folderColor, memberCount, countText, ageText,
// previewRecords (tile values: id, kind, preview, linkHost, imagePath, fileName),
// mosaicTileHeight, accessibilityLabel, tintColor.
// A folder as every folder view reads it: id, name, colorIndex and folderColor (the
// palette entry of the index's low three bits).
QVariantMap folderValue(const ClipboardGroup& folder);

class HistoryCardValues {
public:
    HistoryCardValues(std::shared_ptr<const Clock> clock, Calendar calendar);

    QVariantMap card(const HistoryPanelItem& item, Date at) const;
    // What of the card depends on the moment it is made (its age, a todo's due status),
    // as it reads at `at`.
    QString timedText(const HistoryPanelItem& item, Date at) const;
    Date now() const { return clock_->now(); }

private:
    QVariantMap recordCard(const HistoryPanelItem& item, const ClipboardRecord& record, Date now) const;
    QVariantMap todoCard(const HistoryPanelItem& item, const TodoItem& todo, Date now) const;
    QVariantMap qrCodeCard(const HistoryPanelItem& item, const QRCodeRecord& code, Date now) const;
    QVariantMap groupCard(const HistoryPanelItem& item, const ClipboardGroupSummary& summary, Date now) const;
    // Counting the characters of a text of up to 1 MiB is too slow to repeat for every
    // delegate a scroll creates: the text is counted once per record and content.
    QString countText(const ClipboardRecord& record) const;

    std::shared_ptr<const Clock> clock_;
    Calendar calendar_;
    mutable std::unordered_map<std::string, QString> countTexts_;
};

} // namespace tavrilune
