#pragma once

#include <optional>

#include "app/platform/KeyAdapter.h"
#include "core/history/HistoryDeletion.h"

namespace tavrilune {

// What the bulk-delete dialog made of a key it took.
struct HistoryDeleteKeyResult {
    enum class Case {
        // The user confirmed: run `deletion`.
        confirm,
        // The key was used; the confirmation may have changed and is stored back.
        handled,
        // The user cancelled: close the dialog.
        cancel,
    };

    Case resultCase = Case::handled;
    HistoryDeletion deletion;

    friend bool operator==(const HistoryDeleteKeyResult&, const HistoryDeleteKeyResult&) = default;
};

// The dialog's key map. Every key without Ctrl, Alt or Super is taken, so typing cannot
// reach the list behind the dialog; a key with one of them is left to the next handler
// (absent result). Return acts on the focused button.
std::optional<HistoryDeleteKeyResult> handleDeleteConfirmationKey(HistoryDeleteConfirmation& confirmation,
                                                                  const KeyEvent& event);

} // namespace tavrilune
