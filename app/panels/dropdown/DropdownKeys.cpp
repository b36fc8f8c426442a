#include "app/panels/dropdown/DropdownKeys.h"

#include "app/panels/history/HistoryKeyCodes.h"
#include "core/model/HotKey.h"

namespace tavrilune::DropdownKeys {

namespace {

namespace Keys = HistoryKeyCodes;

constexpr std::uint32_t consideredFlags =
    HotKey::shiftFlag | HotKey::controlFlag | HotKey::optionFlag | HotKey::commandFlag;

bool isGrid(MenuBarDropdownTab tab) {
    return tab == MenuBarDropdownTab::favorites || tab == MenuBarDropdownTab::images ||
           tab == MenuBarDropdownTab::qrCodes;
}

} // namespace

bool allowsHorizontalNavigation(const State& state) {
    if (!isGrid(state.tab)) {
        return false;
    }
    if (!state.focusedField) {
        return true;
    }
    return *state.focusedField == Field::search && state.searchIsEmpty;
}

Decision decide(const State& state, const KeyEvent& event) {
    if (state.isComposing) {
        return {};
    }
    if (state.hasDeleteDialog) {
        return {Action::deleteDialog};
    }
    if (state.hasFolderEditor) {
        return event.keyCode == Keys::escape ? Decision{Action::closeEditor} : Decision{};
    }
    const std::uint32_t modifiers = event.modifierFlags & consideredFlags;
    const bool plain = modifiers == 0;
    switch (event.keyCode) {
    case Keys::f: return modifiers == HotKey::commandFlag ? Decision{Action::focusSearch} : Decision{};
    case Keys::returnKey:
    case Keys::keypadEnter:
        if (!plain || state.focusedField == Field::quickTodo) {
            return {};
        }
        return {Action::activate};
    case Keys::tab:
        if ((modifiers & (HotKey::controlFlag | HotKey::optionFlag | HotKey::commandFlag)) != 0) {
            return {};
        }
        return {Action::switchTab, (modifiers & HotKey::shiftFlag) != 0 ? -1 : 1};
    case Keys::escape:
        if (!plain) {
            return {};
        }
        if (state.hasOpenFolder) {
            return {Action::closeFolder};
        }
        return state.searchIsEmpty ? Decision{Action::closeDropdown} : Decision{Action::clearSearch};
    case Keys::left:
    case Keys::right:
        if (!plain || !allowsHorizontalNavigation(state)) {
            return {};
        }
        return {Action::moveSelection, event.keyCode == Keys::right ? 1 : -1};
    case Keys::down:
    case Keys::up: {
        if (!plain) {
            return {};
        }
        const int step = state.tab == MenuBarDropdownTab::images || state.tab == MenuBarDropdownTab::qrCodes ? 2 : 1;
        return {Action::moveSelection, event.keyCode == Keys::down ? step : -step};
    }
    default: return {};
    }
}

} // namespace tavrilune::DropdownKeys
