#include "app/panels/history/HistoryDeleteKeys.h"

#include "app/panels/history/HistoryKeyCodes.h"

namespace tavrilune {

std::optional<HistoryDeleteKeyResult> handleDeleteConfirmationKey(HistoryDeleteConfirmation& confirmation,
                                                                  const KeyEvent& event) {
    constexpr std::uint32_t takenByOthers = HotKey::commandFlag | HotKey::optionFlag | HotKey::controlFlag;
    if ((event.modifierFlags & takenByOthers) != 0) {
        return std::nullopt;
    }
    using Case = HistoryDeleteKeyResult::Case;
    switch (event.keyCode) {
    case HistoryKeyCodes::returnKey:
    case HistoryKeyCodes::keypadEnter:
        if (confirmation.focusedChoice() == HistoryDeleteConfirmation::Choice::confirm && confirmation.canConfirm()) {
            return HistoryDeleteKeyResult{Case::confirm, confirmation.deletion()};
        }
        return HistoryDeleteKeyResult{Case::cancel, {}};
    case HistoryKeyCodes::escape: return HistoryDeleteKeyResult{Case::cancel, {}};
    case HistoryKeyCodes::tab: confirmation.toggleFocus(); break;
    case HistoryKeyCodes::left: confirmation.moveFocus(false); break;
    case HistoryKeyCodes::right: confirmation.moveFocus(true); break;
    default: break;
    }
    return HistoryDeleteKeyResult{Case::handled, {}};
}

} // namespace tavrilune
