#include <utility>

#include "app/clipboard/ClipboardCoordinator.h"
#include "app/panels/history/FavoriteFolderMenu.h"
#include "app/panels/history/HistoryPanelViewModel.h"
#include "app/panels/history/RecordLink.h"
#include "app/state/AppState.h"
#include "core/qrcode/QRCodeFactory.h"

namespace tavrilune {

namespace {

HistoryMenuEntry destructive(HistoryMenuEntry entry) {
    entry.isDestructive = true;
    return entry;
}

} // namespace

std::vector<HistoryMenuEntry> HistoryPanelViewModel::menuEntries(const HistoryPanelItem& item) {
    if (const ClipboardRecord* record = item.asRecord()) {
        return recordMenuEntries(*record, item, std::nullopt);
    }
    if (const HistoryPanelItem::Member* member = item.asMember()) {
        return recordMenuEntries(member->record, item, member->groupID);
    }
    if (const TodoItem* todo = item.asTodo()) {
        return todoMenuEntries(item, *todo);
    }
    if (const QRCodeRecord* code = item.asQRCode()) {
        return qrCodeMenuEntries(item, *code);
    }
    return groupMenuEntries(*item.asGroup());
}

void HistoryPanelViewModel::selectForAction(const HistoryPanelItem& item) {
    if (item.asMember()) {
        selectDetached(item);
        folderGrid_->close();
        return;
    }
    setSelectedItemID(item.id());
}

std::vector<HistoryMenuEntry> HistoryPanelViewModel::recordMenuEntries(const ClipboardRecord& record,
                                                                       const HistoryPanelItem& item,
                                                                       std::optional<Uuid> memberOf) {
    const bool favorite = record.isFavorite();
    std::vector<HistoryMenuEntry> entries{
        HistoryMenuEntry::action("粘贴", std::string("doc.on.clipboard"),
                                 whileAlive(this, [item](HistoryPanelViewModel& model) { model.activate(item); })),
        HistoryMenuEntry::action(
            favorite ? "取消收藏" : "收藏", std::string(favorite ? "star.slash" : "star"),
            whileAlive(this, [record](HistoryPanelViewModel& model) { model.toggleFavorite(record); })),
        HistoryMenuEntry::submenu("收藏到", std::string("folder"), addToGroupEntries({record.id})),
    };
    if (!memberOf) {
        for (HistoryMenuEntry& entry : openFolderEntries(record, item.id())) {
            entries.push_back(std::move(entry));
        }
    }
    entries.push_back(HistoryMenuEntry::action("转为待办", std::string("checklist"),
                                               whileAlive(this, [item](HistoryPanelViewModel& model) {
                                                   model.selectForAction(item);
                                                   model.openInspector(HistoryInspectorMode::todo());
                                               })));
    if (QRCodeFactory::defaultContent(record)) {
        entries.push_back(HistoryMenuEntry::action("生成二维码", std::string("qrcode"),
                                                   whileAlive(this, [item](HistoryPanelViewModel& model) {
                                                       model.selectForAction(item);
                                                       model.openInspector(HistoryInspectorMode::qrCode());
                                                   })));
    }
    if (const std::optional<std::string> link = recordLink(record)) {
        // Holds only the link and the opener: opening needs no panel.
        entries.push_back(
            HistoryMenuEntry::action("打开链接", std::string("arrow.up.right"),
                                     [opener = services_.urlOpener, url = *link] { (void)opener->open(url); }));
    }
    entries.push_back(HistoryMenuEntry::separator());
    if (memberOf) {
        if (const std::optional<ClipboardGroup> folder = appState_.group(*memberOf)) {
            entries.push_back(HistoryMenuEntry::action(
                "移出「" + folder->name + "」", std::string("minus.square"),
                whileAlive(this, [id = record.id, folderID = *memberOf](HistoryPanelViewModel& model) {
                    model.setMembership({id}, folderID, false);
                })));
        }
    }
    entries.push_back(destructive(HistoryMenuEntry::action(
        "删除", std::string("trash"),
        whileAlive(this, [record](HistoryPanelViewModel& model) { (void)runDeleteRecord(&model, record); }))));
    return entries;
}

std::vector<HistoryMenuEntry> HistoryPanelViewModel::todoMenuEntries(const HistoryPanelItem& item,
                                                                     const TodoItem& todo) {
    const bool completed = todo.isCompleted;
    return {
        HistoryMenuEntry::action("粘贴", std::string("doc.on.clipboard"),
                                 whileAlive(this, [item](HistoryPanelViewModel& model) { model.activate(item); })),
        HistoryMenuEntry::action(
            completed ? "标记为未完成" : "标记为完成", std::string(completed ? "circle" : "checkmark.circle"),
            whileAlive(this, [todo](HistoryPanelViewModel& model) { model.appState().toggleTodo(todo); })),
        HistoryMenuEntry::action("在待办面板中查看", std::string("checklist"),
                                 whileAlive(this,
                                            [](HistoryPanelViewModel& model) {
                                                if (model.callbacks_.onViewTodos) {
                                                    model.callbacks_.onViewTodos();
                                                }
                                            })),
        HistoryMenuEntry::separator(),
        destructive(HistoryMenuEntry::action("删除", std::string("trash"),
                                             whileAlive(this,
                                                        [todo](HistoryPanelViewModel& model) {
                                                            model.showFeedback(HistoryFeedback::of(
                                                                model.appState().deleteTodo(todo)
                                                                    ? HistoryFeedback::Case::todoDeleted
                                                                    : HistoryFeedback::Case::persistenceFailed));
                                                        }))),
    };
}

std::vector<HistoryMenuEntry> HistoryPanelViewModel::qrCodeMenuEntries(const HistoryPanelItem& item,
                                                                       const QRCodeRecord& code) {
    return {
        HistoryMenuEntry::action("粘贴", std::string("doc.on.clipboard"),
                                 whileAlive(this, [item](HistoryPanelViewModel& model) { model.activate(item); })),
        HistoryMenuEntry::action(
            "复制图片", std::string("photo.on.rectangle"),
            whileAlive(this, [code](HistoryPanelViewModel& model) { model.copyQRCodeImage(code); })),
        HistoryMenuEntry::separator(),
        destructive(HistoryMenuEntry::action("删除", std::string("trash"),
                                             whileAlive(this,
                                                        [code](HistoryPanelViewModel& model) {
                                                            model.showFeedback(HistoryFeedback::of(
                                                                model.appState().deleteQRCode(code)
                                                                    ? HistoryFeedback::Case::qrCodeDeleted
                                                                    : HistoryFeedback::Case::persistenceFailed));
                                                        }))),
    };
}

// A picture that cannot be read or put on the clipboard is a failed copy, not a failed
// database write.
void HistoryPanelViewModel::copyQRCodeImage(const QRCodeRecord& code) {
    showFeedback(HistoryFeedback::of(copyPNGFile(code.imagePath).value_or(false)
                                         ? HistoryFeedback::Case::qrCodeCopied
                                         : HistoryFeedback::Case::qrCodeCopyFailed));
}

} // namespace tavrilune
