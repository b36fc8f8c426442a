#pragma once

#include <optional>

#include "app/platform/KeyAdapter.h"
#include "core/history/MenuBarPresentation.h"

namespace tavrilune {

// What the dropdown's key handler does with a key, worked out from a small view of its
// state; the model carries it out. Plain C++ so that one table covers it.
namespace DropdownKeys {

enum class Field { search, quickTodo };

struct State {
    // An input method is composing in the focused field.
    bool isComposing = false;
    bool hasDeleteDialog = false;
    bool hasFolderEditor = false;
    MenuBarDropdownTab tab = MenuBarDropdownTab::favorites;
    std::optional<Field> focusedField;
    bool searchIsEmpty = true;
    bool hasOpenFolder = false;
};

enum class Action {
    // Not the dropdown's key: it goes on to the focused field.
    pass,
    // The delete dialog's own key map decides.
    deleteDialog,
    closeEditor,
    focusSearch,
    // Returns what the activation returns.
    activate,
    switchTab,
    closeFolder,
    clearSearch,
    closeDropdown,
    moveSelection,
};

struct Decision {
    Action action = Action::pass;
    // switchTab: −1 or +1; moveSelection: the signed step.
    int step = 0;

    friend bool operator==(const Decision&, const Decision&) = default;
};

// Left and Right move the selection only in the grids, and not while they would move
// the caret of a field.
bool allowsHorizontalNavigation(const State& state);

Decision decide(const State& state, const KeyEvent& event);

} // namespace DropdownKeys

} // namespace tavrilune
