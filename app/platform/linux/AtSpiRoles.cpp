#include "app/platform/linux/AtSpiRoles.h"

#include <string_view>
#include <unordered_map>

namespace tavrilune::AtSpiRoles {

namespace {

const std::unordered_map<std::uint32_t, std::string_view>& names() {
    static const std::unordered_map<std::uint32_t, std::string_view> table{
        {43, "AXButton"},       // push button
        {62, "AXButton"},       // toggle button
        {129, "AXPopUpButton"}, // push button menu
        {7, "AXCheckBox"},      // check box
        {44, "AXRadioButton"},  // radio button
        {11, "AXComboBox"},     // combo box
        {27, "AXImage"},        // image
        {26, "AXImage"},        // icon
        {88, "AXLink"},         // link
        {35, "AXMenuItem"},     // menu item
        {8, "AXMenuItem"},      // check menu item
        {45, "AXMenuItem"},     // radio menu item
        {37, "AXTab"},          // page tab
        {51, "AXSlider"},       // slider
        {79, "AXTextField"},    // entry
        {40, "AXTextField"},    // password text
        {52, "AXTextField"},    // spin button
        {56, "AXCell"},         // table cell
        {32, "AXRow"},          // list item
        {90, "AXRow"},          // table row
        {91, "AXRow"},          // tree item
        {39, "AXGroup"},        // panel
        {20, "AXGroup"},        // filler
        {85, "AXGroup"},        // section
        {87, "AXGroup"},        // form
        {31, "AXList"},         // list
        {98, "AXList"},         // list box
        {65, "AXOutline"},      // tree
        {66, "AXOutline"},      // tree table
        {49, "AXScrollArea"},   // scroll pane
        {68, "AXScrollArea"},   // viewport
        {53, "AXSplitGroup"},   // split pane
        {55, "AXTable"},        // table
        {38, "AXTabGroup"},     // page tab list
        {63, "AXToolbar"},      // tool bar
        {95, "AXWebArea"},      // document web
        {82, "AXWebArea"},      // document frame
        {75, "AXApplication"},  // application
        {23, "AXWindow"},       // frame
        {69, "AXWindow"},       // window
        {16, "AXWindow"},       // dialog
        {34, "AXMenuBar"},      // menu bar
        {33, "AXMenu"},         // menu
        {29, "AXStaticText"},   // label
        {116, "AXStaticText"},  // static
    };
    return table;
}

} // namespace

std::string systemRole(std::uint32_t role, bool multiLine) {
    if (role == text) {
        return multiLine ? "AXTextArea" : "AXTextField";
    }
    const auto name = names().find(role);
    if (name != names().end()) {
        return std::string(name->second);
    }
    return "atspi:" + std::to_string(role);
}

} // namespace tavrilune::AtSpiRoles
