#include "app/platform/QtStrings.h"
#include <string>
#include <utility>

#include "app/panels/dropdown/MenuBarDropdownModel.h"
#include "app/panels/history/FavoriteFolderMenu.h"
#include "app/panels/history/FolderGridState.h"
#include "app/panels/history/HistoryCardValues.h"
#include "app/panels/history/HistoryMenuPresenter.h"
#include "app/platform/KeyAdapter.h"
#include "app/state/AppState.h"
#include "core/history/FuzzySearch.h"
#include "core/model/QuickAction.h"

namespace tavrilune {

namespace {

// What a folder tile draws: the folder's own values, its member count and whether it
// collects or is the one open.
QVariantMap folderTileValue(const ClipboardGroupSummary& summary, bool isCollecting, bool isOpen) {
    QVariantMap value = folderValue(summary.group);
    value.insert("memberCount", static_cast<qint64>(summary.memberCount));
    value.insert("isCollecting", isCollecting);
    value.insert("isOpen", isOpen);
    value.insert("accessibilityLabel",
                 qString("收藏夹，" + summary.group.name + "，" + std::to_string(summary.memberCount) + " 条"));
    return value;
}

} // namespace

// MARK: Folders

std::vector<ClipboardGroupSummary> MenuBarDropdownModel::visibleFolders() const {
    if (appliedQuery_.empty()) {
        return appState_.groups();
    }
    const std::string needle = FuzzySearch::normalize(appliedQuery_);
    std::vector<ClipboardGroupSummary> kept;
    for (const ClipboardGroupSummary& summary : appState_.groups()) {
        if (FuzzySearch::matches(needle, FuzzySearch::normalize(summary.group.name))) {
            kept.push_back(summary);
        }
    }
    return kept;
}

void MenuBarDropdownModel::rebuildFavoriteRows() {
    const std::vector<ClipboardGroupSummary> folders = visibleFolders();
    const bool hasRecords = !page(PagedTab::favorites).records.empty();
    std::vector<DropdownRowsModel::Row> rows;
    if (!folders.empty()) {
        rows.push_back(
            {QStringLiteral("foldersTitle"),
             {{"kind", "title"}, {"title", QStringLiteral("收藏夹")}, {"count", static_cast<qint64>(folders.size())}}});
        const auto& collecting = appState_.collectingGroupID();
        const auto& open = folderGrid_->openFolderID();
        const auto tile = [&](const ClipboardGroupSummary& summary) {
            return folderTileValue(summary, collecting == summary.group.id, open == summary.group.id);
        };
        for (std::size_t i = 0; i < folders.size(); i += 2) {
            QVariantMap pair{{"kind", "folders"}, {"left", tile(folders[i])}};
            QString key = qString(folders[i].group.id.uuidString());
            if (i + 1 < folders.size()) {
                pair.insert("right", tile(folders[i + 1]));
                key += qString(folders[i + 1].group.id.uuidString());
            }
            rows.push_back({key, std::move(pair)});
        }
        if (hasRecords) {
            rows.push_back({QStringLiteral("recordsTitle"),
                            {{"kind", "title"}, {"title", QStringLiteral("全部收藏")}, {"count", -1}}});
        }
    }
    rows.push_back({QStringLiteral("masonry"), {{"kind", "masonry"}}});
    favoriteRows_->setRows(std::move(rows));
    Q_EMIT favoriteRowsChanged();
    announceSelection();
}

void MenuBarDropdownModel::clickFolder(const QString& folderID) {
    if (const auto id = Uuid::fromString(folderID.toStdString())) {
        folderGrid_->click(*id, FolderGridState::Anchor(*id));
    }
}

void MenuBarDropdownModel::showFolderMenu(const QString& folderID) {
    const auto id = Uuid::fromString(folderID.toStdString());
    const auto folder = id ? appState_.group(*id) : std::nullopt;
    if (folder) {
        HistoryMenuPresenter::show(folderMenuEntries(*folder), HistoryMenuPresenter::Style::view);
    }
}

std::vector<HistoryMenuEntry> MenuBarDropdownModel::folderMenuEntries(const ClipboardGroup& folder) {
    const QPointer<MenuBarDropdownModel> self(this);
    const bool collects = appState_.collectingGroupID() == folder.id;
    HistoryMenuEntry remove = HistoryMenuEntry::action("删除收藏夹", std::string("trash"), [self, id = folder.id] {
        if (!self) {
            return;
        }
        if (self->folderGrid_->openFolderID() == id) {
            self->folderGrid_->close();
        }
        (void)runDeleteGroup(QPointer<AppState>(&self->appState_), id);
    });
    remove.isDestructive = true;
    return {
        HistoryMenuEntry::action("打开", std::string("square.grid.2x2"),
                                 [self, id = folder.id] {
                                     if (self) {
                                         self->folderGrid_->open(id, FolderGridState::Anchor(id));
                                     }
                                 }),
        HistoryMenuEntry::action("重命名和颜色…", std::string("pencil"),
                                 [self, folder] {
                                     if (!self) {
                                         return;
                                     }
                                     self->folderGrid_->close();
                                     self->folderGrid_->onEdit(folder);
                                 }),
        HistoryMenuEntry::action(collects ? "停止收集" : "开始收集",
                                 std::string(collects ? "stop.circle" : "tray.and.arrow.down"),
                                 [self, folder] {
                                     if (self) {
                                         self->folderGrid_->onToggleCollecting(folder);
                                     }
                                 }),
        HistoryMenuEntry::separator(),
        std::move(remove),
    };
}

std::vector<HistoryMenuEntry> MenuBarDropdownModel::memberMenuEntries(const ClipboardRecord& record,
                                                                      const Uuid& folderID) {
    const QPointer<MenuBarDropdownModel> self(this);
    std::vector<HistoryMenuEntry> entries;
    entries.push_back(HistoryMenuEntry::action("粘贴", std::string("doc.on.clipboard"), [self, record] {
        if (!self || !self->folderGrid_->openFolderID()) {
            return;
        }
        const Uuid open = *self->folderGrid_->openFolderID();
        self->folderGrid_->close();
        self->folderGrid_->onPaste(open, record);
    }));
    entries.push_back(HistoryMenuEntry::action(
        record.isFavorite() ? "取消收藏" : "收藏", std::string(record.isFavorite() ? "star.slash" : "star"),
        [state = QPointer<AppState>(&appState_), record] { (void)runToggleFavorite(state, record); }));
    entries.push_back(fileIntoEntry(record.id));
    if (const auto folder = appState_.group(folderID)) {
        entries.push_back(HistoryMenuEntry::action("移出「" + folder->name + "」", std::string("minus.square"),
                                                   [self, id = record.id, folderID] {
                                                       if (self) {
                                                           self->setMembership({id}, folderID, false);
                                                       }
                                                   }));
    }
    entries.push_back(HistoryMenuEntry::separator());
    HistoryMenuEntry remove =
        HistoryMenuEntry::action("删除", std::string("trash"), [state = QPointer<AppState>(&appState_), record] {
            if (state) {
                (void)state->deleteRecord(record);
            }
        });
    remove.isDestructive = true;
    entries.push_back(std::move(remove));
    return entries;
}

HistoryMenuEntry MenuBarDropdownModel::fileIntoEntry(const Uuid& recordID) {
    const QPointer<MenuBarDropdownModel> self(this);
    return HistoryMenuEntry::submenu("收藏到", std::string("folder"),
                                     FavoriteFolderMenu::addEntries(
                                         appState_, {recordID},
                                         [self, recordID](const Uuid& folder, bool isMember) {
                                             if (self) {
                                                 self->setMembership({recordID}, folder, isMember);
                                             }
                                         },
                                         [self, recordID] {
                                             if (self) {
                                                 self->beginNewFolder({recordID});
                                             }
                                         }));
}

void MenuBarDropdownModel::configureFolderGrid() {
    const QPointer<MenuBarDropdownModel> self(this);
    folderGrid_->onPaste = [self](const Uuid&, const ClipboardRecord& record) {
        if (self && self->callbacks_.onPaste) {
            self->callbacks_.onPaste(record);
        }
    };
    folderGrid_->menuEntries = [self](const Uuid& folderID, const ClipboardRecord& record) {
        return self ? self->memberMenuEntries(record, folderID) : std::vector<HistoryMenuEntry>{};
    };
    folderGrid_->onEdit = [self](const ClipboardGroup& folder) {
        if (!self) {
            return;
        }
        self->setFolderEditor(FolderEditorDraft{
            folder.id, folder.name, folder.colorIndex, self->appState_.collectingGroupID() == folder.id, {}});
    };
    folderGrid_->onToggleCollecting = [self](const ClipboardGroup& folder) {
        if (!self) {
            return;
        }
        const bool collects = self->appState_.collectingGroupID() == folder.id;
        self->appState_.setCollectingGroupID(collects ? std::nullopt : std::optional(folder.id));
    };
    folderGrid_->onToggleFavorite = [self](const ClipboardRecord& record) {
        if (self) {
            (void)runToggleFavorite(QPointer<AppState>(&self->appState_), record);
        }
    };
}

void MenuBarDropdownModel::setMembership(std::vector<Uuid> recordIDs, Uuid folderID, bool isMember) {
    (void)runSetMembership(QPointer<MenuBarDropdownModel>(this), std::move(recordIDs), folderID, isMember);
}

QCoro::Task<> MenuBarDropdownModel::runSetMembership(QPointer<MenuBarDropdownModel> self, std::vector<Uuid> recordIDs,
                                                     Uuid folderID, bool isMember) {
    const QPointer<AppState> state(&self->appState_);
    (void)co_await state->setGroupMembership(std::move(recordIDs), folderID, isMember);
    if (self) {
        self->folderGrid_->reload();
    }
}

QCoro::Task<> MenuBarDropdownModel::runDeleteGroup(QPointer<AppState> state, Uuid folderID) {
    if (state) {
        (void)co_await state->deleteGroup(folderID);
    }
}

QCoro::Task<> MenuBarDropdownModel::runToggleFavorite(QPointer<AppState> state, ClipboardRecord record) {
    if (state) {
        (void)co_await state->toggleFavorite(std::move(record));
    }
}

QString MenuBarDropdownModel::quickPasteKeyText(int position) const {
    if (position < 0 || position > 4) {
        return {};
    }
    const HotKey key =
        QuickActionBinding::pasteHotKey(QuickActionSource::favorites, position + 1, appState_.settings().quickActions);
    return key.isAssigned() ? qString(KeyAdapter::displayText(key)) : QString();
}

QString MenuBarDropdownModel::flyoutAnchorID() const {
    const auto& anchor = folderGrid_->anchor();
    const Uuid* id = anchor && folderGrid_->openFolderID() ? std::get_if<Uuid>(&*anchor) : nullptr;
    return id ? qString(id->uuidString()) : QString();
}

void MenuBarDropdownModel::presentFlyout(QQuickItem* item) {
    if (flyoutHooks_.present) {
        flyoutHooks_.present(item);
    }
}

void MenuBarDropdownModel::withdrawFlyout(QQuickItem* item) {
    if (flyoutHooks_.withdraw) {
        flyoutHooks_.withdraw(item);
    }
}

// MARK: Folder editor

void MenuBarDropdownModel::setFolderEditor(std::optional<FolderEditorDraft> draft) {
    if (folderEditor_ == draft) {
        return;
    }
    folderEditor_ = std::move(draft);
    Q_EMIT folderEditorChanged();
}

std::optional<ClipboardRecord> MenuBarDropdownModel::loadedRecord(const Uuid& id) const {
    for (const PagedTab tab : allPagedTabs()) {
        for (const ClipboardRecord& record : page(tab).records) {
            if (record.id == id) {
                return record;
            }
        }
    }
    for (const ClipboardRecord& record : folderGrid_->members()) {
        if (record.id == id) {
            return record;
        }
    }
    return std::nullopt;
}

void MenuBarDropdownModel::beginNewFolder(std::vector<Uuid> recordIDs) {
    const std::optional<ClipboardRecord> naming = recordIDs.empty() ? std::nullopt : loadedRecord(recordIDs.front());
    folderGrid_->close();
    setFolderEditor(FolderEditorDraft{std::nullopt, ClipboardGroupPalette::defaultName(naming, folderNameLength),
                                      appState_.nextGroupColorIndex(), false, std::move(recordIDs)});
}

void MenuBarDropdownModel::saveFolderEditor() {
    if (!folderEditor_) {
        return;
    }
    FolderEditorDraft draft = *folderEditor_;
    setFolderEditor(std::nullopt);
    (void)runSaveFolder(QPointer<MenuBarDropdownModel>(this), std::move(draft));
}

QCoro::Task<> MenuBarDropdownModel::runSaveFolder(QPointer<MenuBarDropdownModel> self, FolderEditorDraft draft) {
    const QPointer<AppState> state(&self->appState_);
    if (!draft.folderID) {
        (void)co_await state->createGroup(draft.name, draft.colorIndex, draft.recordIDs, draft.collects);
        if (self) {
            self->folderGrid_->reload();
        }
        co_return;
    }
    const Uuid id = *draft.folderID;
    const bool updated = co_await state->updateGroup(id, draft.name, draft.colorIndex);
    if (!updated || !state) {
        co_return;
    }
    if (draft.collects) {
        state->setCollectingGroupID(id);
    } else if (state->collectingGroupID() == id) {
        state->setCollectingGroupID(std::nullopt);
    }
    if (self) {
        self->folderGrid_->reload();
    }
}

void MenuBarDropdownModel::setEditorName(const QString& name) {
    if (!folderEditor_) {
        return;
    }
    FolderEditorDraft draft = *folderEditor_;
    draft.name = name.toStdString();
    setFolderEditor(std::move(draft));
}

void MenuBarDropdownModel::setEditorColorIndex(int index) {
    if (!folderEditor_) {
        return;
    }
    FolderEditorDraft draft = *folderEditor_;
    draft.colorIndex = index;
    setFolderEditor(std::move(draft));
}

void MenuBarDropdownModel::setEditorCollects(bool collects) {
    if (!folderEditor_) {
        return;
    }
    FolderEditorDraft draft = *folderEditor_;
    draft.collects = collects;
    setFolderEditor(std::move(draft));
}

} // namespace tavrilune
