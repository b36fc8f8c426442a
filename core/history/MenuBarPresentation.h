#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "core/model/PanelPlacement.h"
#include "core/support/RawValue.h"

// What the status item shows, the dropdown's tabs and sizes, and where the dropdown
// opens. Frames are in desktop space (y up: a frame's y is its bottom edge).
namespace tavrilune {

struct MenuBarPresentation {
    std::string_view symbolName;
    std::string_view accessibilityDescription;

    static constexpr MenuBarPresentation defaultPresentation() {
        return {"doc.on.clipboard", "Tavrilune 复制历史与待办"};
    }

    friend bool operator==(const MenuBarPresentation&, const MenuBarPresentation&) = default;
};

enum class MenuBarDropdownTab { favorites, text, images, todos, qrCodes };

std::string_view rawValue(MenuBarDropdownTab tab);
template <>
std::optional<MenuBarDropdownTab> fromRawValue<MenuBarDropdownTab>(std::string_view raw);
const std::array<MenuBarDropdownTab, 5>& allMenuBarDropdownTabs();
std::string_view title(MenuBarDropdownTab tab);
std::string_view systemImage(MenuBarDropdownTab tab);
// The tab `offset` places further in the tab order, wrapping round both ways.
MenuBarDropdownTab advanced(MenuBarDropdownTab tab, int offset);
inline constexpr MenuBarDropdownTab kDefaultMenuBarDropdownTab = MenuBarDropdownTab::favorites;

namespace MenuBarDropdownLayout {
inline constexpr double preferredWidth = 320;
inline constexpr double preferredHeight = 440;
inline constexpr double gapBelowStatusItem = 6;
inline constexpr int mediaGridColumns = 2;
inline constexpr double mediaGridPadding = 8;
inline constexpr double mediaGridSpacing = 8;

// The side of a cell of the two-column media grid; never below 64.
double mediaThumbLength(double panelWidth);
} // namespace MenuBarDropdownLayout

namespace MenuBarDropdownAnchor {
// Centred under the status button, inside the visible frame; above the button when
// there is no room below, at the frame's bottom when there is room on neither side.
PanelScreenFrame frame(const PanelScreenFrame& buttonFrame, double preferredWidth, double preferredHeight,
                       double gapBelowStatusItem, const PanelScreenFrame& screenVisibleFrame);
} // namespace MenuBarDropdownAnchor

namespace CursorPanelAnchor {
inline constexpr double gap = 8;

// Right of and below the pointer where it fits, else left of or above it, else centred
// on it; then held inside the visible frame.
PanelScreenFrame frame(PanelPoint cursor, double preferredWidth, double preferredHeight,
                       const PanelScreenFrame& screenVisibleFrame);
} // namespace CursorPanelAnchor

} // namespace tavrilune
