#include "app/panels/history/HistoryKeyMap.h"

#include <QQuickItem>
#include <QQuickWindow>

#include "app/panels/history/HistoryKeyCodes.h"
#include "app/panels/history/HistoryPanelViewModel.h"
#include "app/state/AppState.h"

namespace tavrilune::HistoryKeyMap {

namespace {

namespace Keys = HistoryKeyCodes;

bool matches(const HotKey& hotKey, const KeyEvent& event) {
    return event.keyCode <= 0xFFFF && hotKey.matches(static_cast<std::uint16_t>(event.keyCode), event.modifierFlags);
}

bool isArrow(std::uint32_t keyCode) {
    return keyCode == Keys::left || keyCode == Keys::right || keyCode == Keys::up || keyCode == Keys::down;
}

void moveForArrow(HistoryPanelViewModel& model, std::uint32_t keyCode) {
    model.moveSelection(keyCode == Keys::left || keyCode == Keys::up ? -1 : 1);
}

// Ctrl with a key of its own; absent when the key goes on as if Ctrl were not held.
std::optional<bool> commandShortcut(HistoryPanelViewModel& model, const KeyEvent& event, bool textGuard) {
    switch (event.keyCode) {
    case Keys::f: model.requestSearchFocus(); return true;
    case Keys::g:
        if (textGuard) {
            return false;
        }
        model.beginNewGroupFromSelection();
        return true;
    case Keys::one: model.setSelectedFilter(HistoryFilter::all); return true;
    case Keys::two: model.setSelectedFilter(HistoryFilter::text); return true;
    case Keys::three: model.setSelectedFilter(HistoryFilter::link); return true;
    case Keys::four: model.setSelectedFilter(HistoryFilter::image); return true;
    case Keys::n: model.openInspector(HistoryInspectorMode::todo()); return true;
    case Keys::deleteKey:
        if (textGuard) {
            return false;
        }
        if (model.isMultiSelecting()) {
            model.deleteMultiSelection();
            return true;
        }
        return model.deleteSelectedItem();
    default: return std::nullopt;
    }
}

// Closes the innermost thing that is open, and at last the panel.
void escape(HistoryPanelViewModel& model, const Hooks& hooks) {
    if (model.inspectorMode()) {
        model.setInspectorMode(std::nullopt);
    } else if (model.isMultiSelecting()) {
        model.exitMultiSelect();
    } else if (model.folderGrid().openFolderID()) {
        model.folderGrid().close();
    } else if (!model.searchText().empty() || !model.debouncedSearchText().empty()) {
        model.clearSearch(true);
    } else if (hooks.close) {
        hooks.close();
    }
}

bool space(HistoryPanelViewModel& model) {
    const std::optional<HistoryPanelItem> item = model.selectedItem();
    if (!item) {
        return false;
    }
    if (model.isMultiSelecting()) {
        if (const std::optional<ClipboardRecord> record = item->record()) {
            model.toggleChecked(*record, item->id());
            return true;
        }
    }
    if (const ClipboardGroupSummary* folder = item->asGroup()) {
        model.toggleFolder(folder->group.id);
        return true;
    }
    return false;
}

// Arrows, Return and Space, with no text field holding the keyboard.
bool navigation(HistoryPanelViewModel& model, const KeyEvent& event) {
    if (isArrow(event.keyCode)) {
        moveForArrow(model, event.keyCode);
        return true;
    }
    if (event.keyCode == Keys::returnKey) {
        const std::optional<HistoryPanelItem> item = model.selectedItem();
        if (!item) {
            return false;
        }
        model.activate(*item);
        return model.selectedItem().has_value();
    }
    if (event.keyCode == Keys::space) {
        return space(model);
    }
    return false;
}

} // namespace

bool handleKey(HistoryPanelViewModel& model, const KeyEvent& event, FocusContext focus, const Hooks& hooks) {
    if (const std::optional<bool> dialog = model.handleDeleteConfirmationKey(event)) {
        return *dialog;
    }
    // Another text field than the search field is being edited.
    const bool textGuard = focus.isTextView && !model.isSearchFocused();
    const AppSettings& settings = model.appState().settings();

    if (matches(settings.favoriteHotKey, event) && !textGuard && !focus.isComposing) {
        if (event.isRepeat) {
            return true;
        }
        if (const std::optional<ClipboardRecord> record = model.selectedRecord()) {
            model.toggleFavorite(*record);
        }
        return true;
    }
    if (matches(settings.pinHotKey, event) && !textGuard) {
        if (hooks.pinSelectedRecord) {
            hooks.pinSelectedRecord();
        }
        return true;
    }
    if ((event.modifierFlags & HotKey::commandFlag) != 0) {
        if (const std::optional<bool> used = commandShortcut(model, event, textGuard)) {
            return *used;
        }
    }
    if (event.keyCode == Keys::escape) {
        if (hooks.isLiftInProgress && hooks.isLiftInProgress()) {
            return false;
        }
        escape(model, hooks);
        return true;
    }
    if (event.keyCode == Keys::tab) {
        if (textGuard) {
            return false;
        }
        model.cycleFilter();
        return true;
    }
    if (textGuard) {
        return false;
    }
    if (focus.isTextView) {
        // The search field keeps every key but the arrows, which move the cards.
        if (!isArrow(event.keyCode)) {
            return false;
        }
        moveForArrow(model, event.keyCode);
        return true;
    }
    return navigation(model, event);
}

FocusContext focusContext(const QQuickWindow& window) {
    for (const QQuickItem* item = window.activeFocusItem(); item != nullptr; item = item->parentItem()) {
        if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")) {
            return FocusContext{true, !item->property("preeditText").toString().isEmpty()};
        }
    }
    return {};
}

} // namespace tavrilune::HistoryKeyMap
