#include <algorithm>
#include <string>

#include "app/clipboard/ClipboardCoordinator.h"
#include "app/diagnostics/DiagnosticLogger.h"
#include "app/panels/dropdown/MenuBarDropdownModel.h"
#include "app/panels/history/FolderGridState.h"
#include "app/panels/history/HistoryDeleteKeys.h"
#include "app/state/AppState.h"
#include "core/qrcode/QRCodeFileStore.h"

namespace tavrilune {

DropdownKeys::State MenuBarDropdownModel::keyState(bool isComposing) const {
    DropdownKeys::State state;
    state.isComposing = isComposing;
    state.hasDeleteDialog = deleteConfirmation_.has_value();
    state.hasFolderEditor = folderEditor_.has_value();
    state.tab = selectedTab_;
    if (focusedField_) {
        state.focusedField =
            *focusedField_ == Field::search ? DropdownKeys::Field::search : DropdownKeys::Field::quickTodo;
    }
    state.searchIsEmpty = searchText_.empty();
    state.hasOpenFolder = folderGrid_->openFolderID().has_value();
    return state;
}

bool MenuBarDropdownModel::handleKey(const KeyEvent& event, bool isComposing) {
    using Action = DropdownKeys::Action;
    const DropdownKeys::Decision decision = DropdownKeys::decide(keyState(isComposing), event);
    switch (decision.action) {
    case Action::pass: return false;
    case Action::deleteDialog: {
        HistoryDeleteConfirmation changed = *deleteConfirmation_;
        const std::optional<HistoryDeleteKeyResult> result = handleDeleteConfirmationKey(changed, event);
        if (!result) {
            return false;
        }
        switch (result->resultCase) {
        case HistoryDeleteKeyResult::Case::handled: setDeleteConfirmation(std::move(changed)); break;
        case HistoryDeleteKeyResult::Case::cancel: setDeleteConfirmation(std::nullopt); break;
        case HistoryDeleteKeyResult::Case::confirm: confirmDelete(result->deletion); break;
        }
        return true;
    }
    case Action::closeEditor: setFolderEditor(std::nullopt); return true;
    case Action::focusSearch: requestFocus(Field::search); return true;
    case Action::activate: return submitSelection();
    case Action::switchTab: switchTab(advanced(selectedTab_, decision.step)); return true;
    case Action::closeFolder: folderGrid_->close(); return true;
    case Action::clearSearch: clearSearch(); return true;
    case Action::closeDropdown:
        if (callbacks_.onClose) {
            callbacks_.onClose();
        }
        return true;
    case Action::moveSelection: moveSelection(decision.step); return true;
    }
    return false;
}

void MenuBarDropdownModel::switchTab(MenuBarDropdownTab tab) {
    setSelectedTab(tab);
    if (focusedField_ != Field::search) {
        requestFocus(Field::search);
    }
}

void MenuBarDropdownModel::moveSelection(int step) {
    const auto count = static_cast<int>(currentItemIDs().size());
    if (count == 0) {
        return;
    }
    if (!showsKeyboardSelection_) {
        setShowsKeyboardSelection(true);
        setSelectedIndex(std::min(selectedIndex_, count - 1));
        return;
    }
    setSelectedIndex(std::clamp(selectedIndex_ + step, 0, count - 1));
}

bool MenuBarDropdownModel::allowsHorizontalNavigation() const {
    return DropdownKeys::allowsHorizontalNavigation(keyState(false));
}

bool MenuBarDropdownModel::submitSelection() {
    if (!searchDebounce_ || appliedQuery_ == searchText_) {
        searchDebounce_.reset();
        return activateSelection();
    }
    searchDebounce_.reset();
    activatesAfterReload_ = true;
    setAppliedQuery(searchText_);
    return true;
}

bool MenuBarDropdownModel::activateSelection() {
    const auto index = static_cast<std::size_t>(std::max(selectedIndex_, 0));
    if (selectedIndex_ < 0 || index >= currentItemIDs().size()) {
        return false;
    }
    const auto paste = [this](const ClipboardRecord& record) {
        if (callbacks_.onPaste) {
            callbacks_.onPaste(record);
        }
    };
    switch (selectedTab_) {
    case MenuBarDropdownTab::favorites: {
        const std::vector<ClipboardGroupSummary> folders = visibleFolders();
        if (index < folders.size()) {
            const Uuid id = folders[index].group.id;
            folderGrid_->toggle(id, FolderGridState::Anchor(id));
        } else {
            paste(page(PagedTab::favorites).records[index - folders.size()]);
        }
        break;
    }
    case MenuBarDropdownTab::text: paste(page(PagedTab::text).records[index]); break;
    case MenuBarDropdownTab::images: paste(page(PagedTab::images).records[index]); break;
    case MenuBarDropdownTab::todos: appState_.toggleTodo(filteredTodos()[index]); break;
    case MenuBarDropdownTab::qrCodes: copyQRCode(filteredQRCodes()[index]); break;
    }
    return true;
}

// A picture that cannot be read, or a clipboard that refuses it, leaves the dropdown open.
void MenuBarDropdownModel::copyQRCode(const QRCodeRecord& code) {
    if (clipboard_ == nullptr || !fileSystem_) {
        return;
    }
    const std::optional<std::string> png = QRCodeFileStore::readImage(code.imagePath, *fileSystem_);
    if (!png) {
        DiagnosticLogger::log(DiagnosticLogLevel::warn, DiagnosticLogCategory::panel,
                              "QR picture missing, not a regular file, too large or unreadable: " +
                                  DiagnosticLogger::pathForLog(code.imagePath));
        return;
    }
    if (clipboard_->writePNG(PasteboardBytes(png->begin(), png->end()), ClipboardWritePolicy::ignore()) &&
        callbacks_.onClose) {
        callbacks_.onClose();
    }
}

} // namespace tavrilune
