#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/panels/dropdown/DropdownKeys.h"
#include "app/panels/history/FolderGridState.h"
#include "app/panels/history/HistoryKeyCodes.h"
#include "core/model/HotKey.h"
#include "tests/app/panels/dropdown/DropdownTestSupport.h"

namespace tavrilune::testing {
namespace {

namespace Keys = HistoryKeyCodes;
using Tab = MenuBarDropdownTab;
using Action = DropdownKeys::Action;
using Decision = DropdownKeys::Decision;
using KeyField = DropdownKeys::Field;

constexpr std::uint32_t shift = HotKey::shiftFlag;
constexpr std::uint32_t ctrl = HotKey::commandFlag;
constexpr std::uint32_t alt = HotKey::optionFlag;
constexpr std::uint32_t super = HotKey::controlFlag;
// Keypad and function flags that arrow keys carry and the dropdown ignores.
constexpr std::uint32_t keypadAndFunction = 0x200000u | 0x800000u;

KeyEvent key(std::uint32_t code, std::uint32_t modifiers = 0) { return KeyEvent{code, modifiers, "", false}; }

TEST(DropdownKeyTableTests, EachKeyActsOnlyUnderItsModifiersAndState) {
    struct Case {
        const char* name;
        DropdownKeys::State state;
        KeyEvent event;
        Decision expected;
    };
    const DropdownKeys::State plain;
    DropdownKeys::State composing;
    composing.isComposing = true;
    DropdownKeys::State dialog;
    dialog.hasDeleteDialog = true;
    dialog.hasFolderEditor = true;
    DropdownKeys::State editor;
    editor.hasFolderEditor = true;
    editor.hasOpenFolder = true;
    DropdownKeys::State folderAndSearch;
    folderAndSearch.hasOpenFolder = true;
    folderAndSearch.searchIsEmpty = false;
    DropdownKeys::State searching;
    searching.searchIsEmpty = false;
    searching.focusedField = KeyField::search;
    DropdownKeys::State imagesEmptySearch;
    imagesEmptySearch.tab = Tab::images;
    imagesEmptySearch.focusedField = KeyField::search;
    DropdownKeys::State imagesTyping = imagesEmptySearch;
    imagesTyping.searchIsEmpty = false;
    DropdownKeys::State textTab;
    textTab.tab = Tab::text;
    DropdownKeys::State qrTab;
    qrTab.tab = Tab::qrCodes;
    DropdownKeys::State quickTodo;
    quickTodo.tab = Tab::todos;
    quickTodo.focusedField = KeyField::quickTodo;

    const Case cases[] = {
        {"composing Return", composing, key(Keys::returnKey), {}},
        {"composing Escape", composing, key(Keys::escape), {}},
        {"dialog takes keys first", dialog, key(Keys::escape), {Action::deleteDialog}},
        {"editor: Escape", editor, key(Keys::escape), {Action::closeEditor}},
        {"editor: Ctrl+Escape", editor, key(Keys::escape, ctrl), {Action::closeEditor}},
        {"editor: Down goes to the form", editor, key(Keys::down), {}},
        {"editor: Return goes to the form", editor, key(Keys::returnKey), {}},
        {"Escape: flyout first", folderAndSearch, key(Keys::escape), {Action::closeFolder}},
        {"Escape: then the search", searching, key(Keys::escape), {Action::clearSearch}},
        {"Escape: last the dropdown", plain, key(Keys::escape), {Action::closeDropdown}},
        {"Shift+Escape", plain, key(Keys::escape, shift), {}},
        {"Ctrl+F", plain, key(Keys::f, ctrl), {Action::focusSearch}},
        {"Ctrl+Shift+F", plain, key(Keys::f, ctrl | shift), {}},
        {"Super+F", plain, key(Keys::f, super), {}},
        {"F", plain, key(Keys::f), {}},
        {"Tab", plain, key(Keys::tab), {Action::switchTab, 1}},
        {"Shift+Tab (Backtab)", plain, key(Keys::tab, shift), {Action::switchTab, -1}},
        {"Alt+Tab", plain, key(Keys::tab, alt), {}},
        {"Left on favourites, no focus", plain, key(Keys::left, keypadAndFunction), {Action::moveSelection, -1}},
        {"Right on images, empty search", imagesEmptySearch, key(Keys::right), {Action::moveSelection, 1}},
        {"Right on images while typing", imagesTyping, key(Keys::right), {}},
        {"Right on text", textTab, key(Keys::right), {}},
        {"Down on images", imagesTyping, key(Keys::down, keypadAndFunction), {Action::moveSelection, 2}},
        {"Up on QR codes", qrTab, key(Keys::up), {Action::moveSelection, -2}},
        {"Down on text", textTab, key(Keys::down), {Action::moveSelection, 1}},
        {"Down on favourites", plain, key(Keys::down), {Action::moveSelection, 1}},
        {"Return", searching, key(Keys::returnKey), {Action::activate}},
        {"keypad Enter", plain, key(Keys::keypadEnter), {Action::activate}},
        {"Return in the quick todo field", quickTodo, key(Keys::returnKey), {}},
        {"Left in the quick todo field", quickTodo, key(Keys::left), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DropdownKeys::decide(c.state, c.event), c.expected);
    }
}

class DropdownKeyTest : public DropdownFixture {};

TEST_F(DropdownKeyTest, ARealDeleteDialogTakesTheKeysAndReturnDeletesWhatItShows) {
    useSQLiteBackend(textRecords(3));
    MenuBarDropdownModel& panel = makeModel(false);
    settle();
    panel.setSelectedTab(Tab::text);
    panel.requestDeleteConfirmation();
    EXPECT_FALSE(panel.handleKey(key(Keys::returnKey, ctrl), false));
    EXPECT_TRUE(panel.handleKey(key(Keys::down), false)) << "every other key is the dialog's";
    EXPECT_TRUE(panel.handleKey(key(Keys::right), false));
    EXPECT_EQ(panel.deleteConfirmation()->focusedChoice(), HistoryDeleteConfirmation::Choice::confirm);
    EXPECT_TRUE(panel.handleKey(key(Keys::returnKey), false));
    EXPECT_EQ(panel.deleteConfirmation(), std::nullopt);
    settle();
    EXPECT_TRUE(panel.page(PagedTab::text).records.empty());

    panel.requestDeleteConfirmation();
    EXPECT_TRUE(panel.handleKey(key(Keys::escape), false));
    EXPECT_EQ(panel.deleteConfirmation(), std::nullopt);
}

// Return can come before the typed words have been searched for: they are searched for
// at once and the first row found is pasted, not the row selected before the search.
TEST_F(DropdownKeyTest, ReturnBeforeTheSearchHasRunPastesTheFirstRowItFinds) {
    MenuBarDropdownModel& panel = makeModel();
    panel.clickTab(static_cast<int>(MenuBarDropdownTab::text));
    answerReload(3);
    panel.setSearchText("text 9");
    EXPECT_TRUE(panel.handleKey(key(Keys::returnKey), false));
    EXPECT_TRUE(pasted.empty()) << "nothing before the search's pages are in";

    fetches.answerFromStore(0);
    ASSERT_FALSE(fetches.waiting.empty());
    EXPECT_EQ(fetches.waiting.front().query.query, "text 9");
    HistoryPage found = HeldPageFetches::pageOf(fetches.waiting.front().query, 9);
    found.records.erase(found.records.begin(), found.records.end() - 1);
    found.totalCount = 1;
    fetches.answer(0, found);
    fetches.answerFromStore(0);
    EXPECT_EQ(pasted, std::vector<Uuid>{uuid(9)});
}

TEST_F(DropdownKeyTest, EscapeClosesOneThingAtATimeAndLastTheDropdown) {
    useSQLiteBackend(textRecords(2));
    auto folder = started(state->createGroup("文件夹", 0, {uuid(1)}, false));
    settle();
    MenuBarDropdownModel& panel = makeModel(false);
    settle();
    panel.requestDeleteConfirmation();
    panel.beginNewFolder({uuid(1)});
    panel.folderGrid().open(folder->value()->id, folder->value()->id);
    panel.setSearchText("x");
    EXPECT_TRUE(panel.handleKey(key(Keys::escape), false));
    EXPECT_FALSE(panel.deleteConfirmation());
    ASSERT_TRUE(panel.folderEditor()) << "the dialog goes before the editor drawn above it";
    EXPECT_FALSE(panel.handleKey(key(Keys::f), false));
    EXPECT_TRUE(panel.handleKey(key(Keys::escape, ctrl), false));
    EXPECT_FALSE(panel.folderEditor());
    panel.folderGrid().open(folder->value()->id, folder->value()->id);
    EXPECT_TRUE(panel.handleKey(key(Keys::escape), false));
    EXPECT_FALSE(panel.folderGrid().openFolderID());
    EXPECT_TRUE(panel.handleKey(key(Keys::escape), false));
    EXPECT_EQ(panel.searchText(), "");
    EXPECT_EQ(panel.appliedQuery(), "");
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(panel.handleKey(key(Keys::escape), false));
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(panel.handleKey(key(Keys::escape), true)) << "an input method composing keeps its keys";
}

TEST_F(DropdownKeyTest, TabWrapsFocusesTheSearchAndArrowsRevealThenMove) {
    useSQLiteBackend(textRecords(5));
    MenuBarDropdownModel& panel = makeModel(false);
    settle();
    panel.setFocusedField(MenuBarDropdownModel::Field::quickTodo);
    EXPECT_TRUE(panel.handleKey(key(Keys::tab, shift), false));
    EXPECT_EQ(panel.selectedTab(), Tab::qrCodes);
    EXPECT_EQ(panel.focusedField(), MenuBarDropdownModel::Field::search);
    EXPECT_TRUE(panel.handleKey(key(Keys::tab), false));
    EXPECT_EQ(panel.selectedTab(), Tab::favorites);
    panel.handleKey(key(Keys::tab), false);

    // The first arrow only shows the selection; the next moves it, and it stops at the end.
    EXPECT_TRUE(panel.handleKey(key(Keys::down), false));
    EXPECT_EQ(panel.selectedIndex(), 0);
    EXPECT_EQ(panel.selectedItemID(), uuid(1));
    for (int i = 0; i < 6; ++i) {
        panel.handleKey(key(Keys::down), false);
    }
    EXPECT_EQ(panel.selectedIndex(), 4);
    EXPECT_TRUE(panel.handleKey(key(Keys::returnKey), false));
    EXPECT_EQ(pasted, std::vector<Uuid>{uuid(5)});

    panel.setSelectedTab(Tab::todos);
    EXPECT_FALSE(panel.handleKey(key(Keys::returnKey), false)) << "nothing to activate on an empty tab";
}

} // namespace
} // namespace tavrilune::testing
