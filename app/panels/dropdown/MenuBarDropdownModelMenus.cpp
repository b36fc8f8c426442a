#include "app/platform/QtStrings.h"
#include <exception>
#include <string>
#include <utility>

#include "app/diagnostics/DiagnosticLogger.h"
#include "app/panels/dropdown/MenuBarDropdownModel.h"
#include "app/panels/history/FolderGridState.h"
#include "app/panels/history/HistoryMenuPresenter.h"
#include "app/panels/history/RecordLink.h"
#include "app/platform/PinBoard.h"
#include "app/platform/UrlOpener.h"
#include "app/state/AppState.h"
#include "core/clipboard/ClipboardStore.h"
#include "core/history/FuzzySearch.h"
#include "core/qrcode/QRCodeError.h"
#include "core/qrcode/QRCodeFactory.h"
#include "core/qrcode/module/QRCodeModule.h"
#include "core/support/ProgramModule.h"

namespace tavrilune {

namespace {

std::optional<std::size_t> rowIndex(int row, std::size_t count) {
    if (row < 0 || static_cast<std::size_t>(row) >= count) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(row);
}

HistoryMenuEntry destructive(HistoryMenuEntry entry) {
    entry.isDestructive = true;
    return entry;
}

} // namespace

// MARK: Record menu

std::vector<HistoryMenuEntry> MenuBarDropdownModel::recordMenu(const ClipboardRecord& record) {
    const QPointer<MenuBarDropdownModel> self(this);
    std::vector<ClipboardGroup> folders;
    const auto& membership = appState_.groupMembership();
    if (const auto found = membership.find(record.id); found != membership.end()) {
        for (const Uuid& id : found->second) {
            if (std::optional<ClipboardGroup> folder = appState_.group(id)) {
                folders.push_back(std::move(*folder));
            }
        }
    }
    std::vector<HistoryMenuEntry> entries;
    entries.push_back(HistoryMenuEntry::action("粘贴", std::string("doc.on.clipboard"), [self, record] {
        if (self && self->callbacks_.onPaste) {
            self->callbacks_.onPaste(record);
        }
    }));
    const std::string favoriteTitle = !record.isFavorite() ? "收藏"
                                      : folders.empty()
                                          ? "取消收藏"
                                          : "取消收藏（移出 " + std::to_string(folders.size()) + " 个收藏夹）";
    entries.push_back(HistoryMenuEntry::action(favoriteTitle, std::string(record.isFavorite() ? "star.slash" : "star"),
                                               [self, record] { (void)runMenuFavorite(self, record); }));
    entries.push_back(fileIntoEntry(record.id));
    const auto openFolder = [self, anchor = record.id](const Uuid& folderID) {
        return [self, anchor, folderID] {
            if (self) {
                self->folderGrid_->open(folderID, FolderGridState::Anchor(anchor));
            }
        };
    };
    if (folders.size() == 1) {
        entries.push_back(HistoryMenuEntry::action("打开收藏夹「" + folders.front().name + "」",
                                                   std::string("square.grid.2x2"), openFolder(folders.front().id)));
    } else if (folders.size() > 1) {
        std::vector<HistoryMenuEntry> each;
        for (const ClipboardGroup& folder : folders) {
            each.push_back(HistoryMenuEntry::action(folder.name, std::nullopt, openFolder(folder.id)));
        }
        entries.push_back(HistoryMenuEntry::submenu("打开收藏夹", std::string("square.grid.2x2"), std::move(each)));
    }
    entries.push_back(HistoryMenuEntry::action("贴图到屏幕", std::string("pin"), [self, record] {
        if (self && self->pinning_ && self->pinning_->pin(record) && self->callbacks_.onClose) {
            self->callbacks_.onClose();
        }
    }));
    entries.push_back(HistoryMenuEntry::action("转为待办", std::string("checklist"), [self, record] {
        if (self) {
            self->convertToTodo(record);
        }
    }));
    if (std::optional<std::string> content = QRCodeFactory::defaultContent(record)) {
        entries.push_back(HistoryMenuEntry::action("生成二维码", std::string("qrcode"),
                                                   [self, record, content = std::move(*content)] {
                                                       if (self) {
                                                           self->generateQRCode(record, content);
                                                       }
                                                   }));
    }
    if (std::optional<std::string> link = recordLink(record)) {
        entries.push_back(
            HistoryMenuEntry::action("打开链接", std::string("arrow.up.right"), [self, url = std::move(*link)] {
                if (self && self->urlOpener_) {
                    (void)self->urlOpener_->open(url);
                }
            }));
    }
    entries.push_back(HistoryMenuEntry::separator());
    entries.push_back(destructive(
        HistoryMenuEntry::action("删除", std::string("trash"), [state = QPointer<AppState>(&appState_), record] {
            if (state) {
                (void)state->deleteRecord(record);
            }
        })));
    return entries;
}

void MenuBarDropdownModel::showRecordMenu(int tab, int row) {
    const auto paged = pagedTabAt(tab);
    if (!paged) {
        return;
    }
    const auto& records = page(*paged).records;
    if (const auto index = rowIndex(row, records.size())) {
        HistoryMenuPresenter::show(recordMenu(records[*index]), HistoryMenuPresenter::Style::view);
    }
}

// A refused favourite says why in the favourites footer, when that tab has loaded.
QCoro::Task<> MenuBarDropdownModel::runMenuFavorite(QPointer<MenuBarDropdownModel> self, ClipboardRecord record) {
    if (!self) {
        co_return;
    }
    const QPointer<AppState> state(&self->appState_);
    const bool stored = co_await state->toggleFavorite(std::move(record));
    if (!self || !state) {
        co_return;
    }
    if (!stored && self->pages_.contains(PagedTab::favorites)) {
        self->pages_[PagedTab::favorites].errorMessage = state->persistenceMessage();
        self->publishPage(PagedTab::favorites);
    }
    self->folderGrid_->reload();
}

void MenuBarDropdownModel::convertToTodo(const ClipboardRecord& record) {
    const TodoItem todo = TodoFactory::todo(record, std::nullopt, TodoFactory::defaultCategoryPath, recordLink(record),
                                            std::nullopt, TodoPriority::normal, clock_->now());
    if (appState_.addTodo(todo)) {
        switchTab(MenuBarDropdownTab::todos);
    }
}

void MenuBarDropdownModel::generateQRCode(const ClipboardRecord& record, const std::string& content) {
    try {
        (void)createQRCode_(record, content);
    } catch (const QRCodeError& error) {
        // No click can succeed in this build: say so, where any other failure says nothing.
        if (error.errorCase() == QRCodeError::Case::moduleMissing) {
            if (firstReportOfMissingModule(qrcode_module::fileName)) {
                DiagnosticLogger::log(DiagnosticLogLevel::error, DiagnosticLogCategory::panel, error.what());
            }
            feedback_.show(Feedback::qrModuleMissing, feedbackSeconds);
        }
        return;
    } catch (const std::exception&) {
        // The store has undone its changes and published what went wrong with storage.
        return;
    }
    switchTab(MenuBarDropdownTab::qrCodes);
}

// MARK: Todos and QR codes

void MenuBarDropdownModel::rebuildTodoAndQRRows() {
    std::vector<DropdownRowsModel::Row> todos;
    for (const TodoItem& todo : filteredTodos()) {
        todos.push_back({qString(todo.id.uuidString()),
                         {{"id", qString(todo.id.uuidString())},
                          {"title", qString(todo.title)},
                          {"isCompleted", todo.isCompleted},
                          {"isHighPriority", todo.priority == TodoPriority::high && !todo.isCompleted}}});
    }
    todoRows_->setRows(std::move(todos));
    std::vector<DropdownRowsModel::Row> codes;
    for (const QRCodeRecord& code : filteredQRCodes()) {
        codes.push_back({qString(code.id.uuidString()),
                         {{"id", qString(code.id.uuidString())},
                          {"imagePath", qString(code.imagePath)},
                          {"caption", qString(oneLinePreview(code.content))},
                          {"content", qString(code.content)}}});
    }
    qrRows_->setRows(std::move(codes));
    announceSelection();
}

void MenuBarDropdownModel::toggleTodoAt(int row) {
    const std::vector<TodoItem> todos = filteredTodos();
    if (const auto index = rowIndex(row, todos.size())) {
        appState_.toggleTodo(todos[*index]);
    }
}

std::vector<HistoryMenuEntry> MenuBarDropdownModel::todoMenu(const TodoItem& todo) {
    const QPointer<AppState> state(&appState_);
    return {
        HistoryMenuEntry::action(todo.isCompleted ? "标记为未完成" : "标记为完成",
                                 std::string(todo.isCompleted ? "circle" : "checkmark.circle"),
                                 [state, todo] {
                                     if (state) {
                                         state->toggleTodo(todo);
                                     }
                                 }),
        HistoryMenuEntry::separator(),
        destructive(HistoryMenuEntry::action("删除", std::string("trash"),
                                             [state, todo] {
                                                 if (state) {
                                                     (void)state->deleteTodo(todo);
                                                 }
                                             })),
    };
}

void MenuBarDropdownModel::showTodoMenu(int row) {
    const std::vector<TodoItem> todos = filteredTodos();
    if (const auto index = rowIndex(row, todos.size())) {
        HistoryMenuPresenter::show(todoMenu(todos[*index]), HistoryMenuPresenter::Style::view);
    }
}

void MenuBarDropdownModel::createQuickTodo() {
    const std::optional<TodoItem> todo =
        TodoFactory::standaloneTodo(quickTodoTitle_, "", TodoFactory::defaultCategoryPath, std::nullopt, std::nullopt,
                                    TodoPriority::normal, clock_->now());
    if (!todo || !appState_.addTodo(*todo)) {
        return;
    }
    setQuickTodoTitle({});
    requestQuickTodoFocus();
}

void MenuBarDropdownModel::requestQuickTodoFocus() {
    quickTodoFocusRequest_ = scheduler_->schedule(0, [this] {
        quickTodoFocusRequest_.reset();
        if (selectedTab_ == MenuBarDropdownTab::todos) {
            requestFocus(Field::quickTodo);
        }
    });
}

void MenuBarDropdownModel::copyQRCodeAt(int row) {
    const std::vector<QRCodeRecord> codes = filteredQRCodes();
    if (const auto index = rowIndex(row, codes.size())) {
        copyQRCode(codes[*index]);
    }
}

std::vector<HistoryMenuEntry> MenuBarDropdownModel::qrCodeMenu(const QRCodeRecord& code) {
    const QPointer<MenuBarDropdownModel> self(this);
    return {
        HistoryMenuEntry::action("复制二维码图片", std::string("doc.on.doc"),
                                 [self, code] {
                                     if (self) {
                                         self->copyQRCode(code);
                                     }
                                 }),
        HistoryMenuEntry::separator(),
        destructive(HistoryMenuEntry::action("删除", std::string("trash"),
                                             [state = QPointer<AppState>(&appState_), code] {
                                                 if (state) {
                                                     (void)state->deleteQRCode(code);
                                                 }
                                             })),
    };
}

void MenuBarDropdownModel::showQRCodeMenu(int row) {
    const std::vector<QRCodeRecord> codes = filteredQRCodes();
    if (const auto index = rowIndex(row, codes.size())) {
        HistoryMenuPresenter::show(qrCodeMenu(codes[*index]), HistoryMenuPresenter::Style::view);
    }
}

} // namespace tavrilune
