#pragma once

#include <memory>
#include <vector>

#include "app/panels/history/HistoryMenuEntry.h"

class QMenu;

namespace tavrilune {

// Shows history menus as Widgets menus: a Qt Quick menu cannot leave its panel's
// window. Each action owns its closure; submenus nest to any depth; separators are kept
// as given, two in a row included; a disabled entry cannot be chosen.
namespace HistoryMenuPresenter {

enum class Style {
    // The clothesline, folder tiles and folder buttons: a checked entry shows the check
    // box beside its icon.
    native,
    // The card panel's and the dropdown's menus: a check mark takes the icon's place, and
    // a destructive entry's icon is drawn in the palette's danger colour.
    view,
};

std::unique_ptr<QMenu> build(const std::vector<HistoryMenuEntry>& entries, Style style);

// Pops the menu up at the pointer; it deletes itself once closed. Nothing for an empty
// list.
QMenu* show(const std::vector<HistoryMenuEntry>& entries, Style style);

} // namespace HistoryMenuPresenter

} // namespace tavrilune
