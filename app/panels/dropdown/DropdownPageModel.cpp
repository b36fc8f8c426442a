#include "app/panels/dropdown/DropdownPageModel.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include <QColor>
#include <QVariantList>

#include "app/panels/design/PanelDesign.h"
#include "app/platform/QtStrings.h"
#include "core/history/ClipboardGroupColors.h"
#include "core/support/Text.h"

namespace tavrilune {

namespace {

bool sameIDs(const std::vector<ClipboardRecord>& a, const std::vector<ClipboardRecord>& b, std::size_t count) {
    return std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(count), b.begin(),
                      [](const ClipboardRecord& x, const ClipboardRecord& y) { return x.id == y.id; });
}

// A card shows at most eight lines; this many characters fill them in any font the
// card uses, and a long text costs no more than its head.
constexpr std::size_t kCardTextCharacters = 1'000;

// The head of `text` of up to kCardTextCharacters characters, cut from a head of bytes
// that cannot be shorter, ended at a character's first byte.
std::string cardHead(std::string_view text) {
    std::size_t end = std::min(text.size(), kCardTextCharacters * 16);
    while (end < text.size() && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return Text::graphemePrefix(text.substr(0, end), kCardTextCharacters);
}

// What a favourite card shows of a record that is no picture: the head of its text,
// else its link, else its summary; an empty text stays empty.
QString cardText(const ClipboardRecord& record) {
    if (record.text) {
        return qString(cardHead(*record.text));
    }
    if (record.urlString) {
        return qString(*record.urlString);
    }
    return qString(record.preview);
}

} // namespace

DropdownPageModel::DropdownPageModel(PagedTab tab, FolderColorIndexes folderColors, QObject* parent)
    : QAbstractListModel(parent), tab_(tab), folderColors_(std::move(folderColors)) {}

void DropdownPageModel::setState(PagedRecords state) {
    const std::size_t before = state_.records.size();
    const std::size_t after = state.records.size();
    if (after >= before && sameIDs(state_.records, state.records, before)) {
        // The same rows, perhaps with more after them: changed rows are redrawn in place.
        std::vector<ClipboardRecord> previous = std::exchange(state_.records, {});
        state_ = std::move(state);
        const bool changed = !std::equal(previous.begin(), previous.end(), state_.records.begin());
        if (changed && before > 0) {
            Q_EMIT dataChanged(index(0), index(static_cast<int>(before) - 1));
        }
        if (after > before) {
            // The rows exist before the view hears of them.
            std::vector<ClipboardRecord> added(state_.records.begin() + static_cast<std::ptrdiff_t>(before),
                                               state_.records.end());
            state_.records.resize(before);
            beginInsertRows(QModelIndex(), static_cast<int>(before), static_cast<int>(after) - 1);
            std::move(added.begin(), added.end(), std::back_inserter(state_.records));
            endInsertRows();
        }
    } else {
        beginResetModel();
        state_ = std::move(state);
        endResetModel();
    }
    hasEntry_ = true;
    Q_EMIT stateChanged();
}

void DropdownPageModel::refreshFolderColors() {
    if (!state_.records.empty()) {
        Q_EMIT dataChanged(index(0), index(count() - 1), {FolderColorsRole});
    }
}

QString DropdownPageModel::errorMessage() const {
    return state_.errorMessage ? qString(*state_.errorMessage) : QString();
}

int DropdownPageModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant DropdownPageModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= count()) {
        return {};
    }
    const ClipboardRecord& record = state_.records[static_cast<std::size_t>(index.row())];
    switch (role) {
    case RecordIDRole: return qString(record.id.uuidString());
    case KindRole: return QString::fromLatin1(rawValue(record.kind).data());
    case PreviewLineRole: return qString(oneLinePreview(record.preview));
    case PreviewRole: return qString(record.preview);
    case CardTextRole: return cardText(record);
    case ImagePathRole: return record.imagePath ? qString(*record.imagePath) : QString();
    case FolderColorsRole: {
        QVariantList colors;
        for (const std::int64_t colorIndex : folderColors_(record.id)) {
            colors.push_back(PanelDesign::toQColor(ClipboardGroupColors::color(colorIndex)));
        }
        return colors;
    }
    default: return {};
    }
}

QHash<int, QByteArray> DropdownPageModel::roleNames() const {
    return {
        {RecordIDRole, "recordId"},         {KindRole, "kind"},         {PreviewLineRole, "previewLine"},
        {PreviewRole, "preview"},           {CardTextRole, "cardText"}, {ImagePathRole, "imagePath"},
        {FolderColorsRole, "folderColors"},
    };
}

} // namespace tavrilune
