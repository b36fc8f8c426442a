#include "app/platform/linux/AtSpiRoles.h"

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

TEST(AtSpiRoles, NamesEachRoleAsTheElementRulesKnowIt) {
    struct Case {
        const char* what;
        std::uint32_t role;
        bool multiLine;
        const char* name;
    };
    for (const Case& test : {
             Case{"push button", 43, false, "AXButton"},
             Case{"toggle button", 62, false, "AXButton"},
             Case{"push button menu", 129, false, "AXPopUpButton"},
             Case{"check box", 7, false, "AXCheckBox"},
             Case{"radio button", 44, false, "AXRadioButton"},
             Case{"combo box", 11, false, "AXComboBox"},
             Case{"image", 27, false, "AXImage"},
             Case{"icon", 26, false, "AXImage"},
             Case{"link", 88, false, "AXLink"},
             Case{"menu item", 35, false, "AXMenuItem"},
             Case{"check menu item", 8, false, "AXMenuItem"},
             Case{"radio menu item", 45, false, "AXMenuItem"},
             Case{"page tab", 37, false, "AXTab"},
             Case{"slider", 51, false, "AXSlider"},
             Case{"text on one line", 61, false, "AXTextField"},
             Case{"text on several lines", 61, true, "AXTextArea"},
             Case{"entry", 79, false, "AXTextField"},
             Case{"password text", 40, false, "AXTextField"},
             Case{"spin button", 52, false, "AXTextField"},
             Case{"an entry says nothing by its lines", 79, true, "AXTextField"},
             Case{"table cell", 56, false, "AXCell"},
             Case{"list item", 32, false, "AXRow"},
             Case{"table row", 90, false, "AXRow"},
             Case{"tree item", 91, false, "AXRow"},
             Case{"panel", 39, false, "AXGroup"},
             Case{"filler", 20, false, "AXGroup"},
             Case{"section", 85, false, "AXGroup"},
             Case{"form", 87, false, "AXGroup"},
             Case{"list", 31, false, "AXList"},
             Case{"list box", 98, false, "AXList"},
             Case{"tree", 65, false, "AXOutline"},
             Case{"tree table", 66, false, "AXOutline"},
             Case{"scroll pane", 49, false, "AXScrollArea"},
             Case{"viewport", 68, false, "AXScrollArea"},
             Case{"split pane", 53, false, "AXSplitGroup"},
             Case{"table", 55, false, "AXTable"},
             Case{"page tab list", 38, false, "AXTabGroup"},
             Case{"tool bar", 63, false, "AXToolbar"},
             Case{"document web", 95, false, "AXWebArea"},
             Case{"document frame", 82, false, "AXWebArea"},
             Case{"application", 75, false, "AXApplication"},
             Case{"frame", 23, false, "AXWindow"},
             Case{"window", 69, false, "AXWindow"},
             Case{"dialog", 16, false, "AXWindow"},
             Case{"menu bar", 34, false, "AXMenuBar"},
             Case{"menu", 33, false, "AXMenu"},
             Case{"label", 29, false, "AXStaticText"},
             Case{"static", 116, false, "AXStaticText"},
             Case{"grouping, which has no name here", 99, false, "atspi:99"},
             Case{"invalid", 0, false, "atspi:0"},
         }) {
        SCOPED_TRACE(test.what);
        EXPECT_EQ(AtSpiRoles::systemRole(test.role, test.multiLine), test.name);
    }
}

} // namespace
} // namespace tavrilune
