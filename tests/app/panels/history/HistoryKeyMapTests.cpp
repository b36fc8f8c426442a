#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/panels/history/HistoryKeyCodes.h"
#include "core/clipboard/ClipboardStore.h"
#include "tests/app/panels/history/HistoryPanelTestSupport.h"

namespace tavrilune::testing {
namespace {

using ID = HistoryPanelItemID;
using Focus = HistoryKeyMap::FocusContext;
namespace Keys = HistoryKeyCodes;

constexpr std::uint32_t ctrl = HotKey::commandFlag;
constexpr std::uint32_t shift = HotKey::shiftFlag;
constexpr std::uint32_t capsLock = 0x10000;
constexpr std::uint32_t dKey = 2;
constexpr std::uint32_t pKey = 35;
constexpr std::uint32_t aKey = 0;
constexpr std::uint32_t fiveKey = 23;

// Where the keyboard is: nowhere in particular, in the search field (composing or not),
// or in a field of a form.
enum class Where { noField, searchField, composingInSearch, formField };
using enum Where;

Focus focusOf(Where where) { return Focus{where != noField, where == composingInSearch}; }

KeyEvent press(std::uint32_t code, std::uint32_t modifiers = 0, bool repeat = false) {
    return KeyEvent{code, modifiers, {}, repeat};
}

class HistoryKeyMapTest : public HistoryPanelFixture {
protected:
    HistoryKeyMapTest() {
        startPanel(textRecords(3));
        folder = createFolder("工作", {uuid(3)});
        todo = TodoFactory::todo(textRecord(1, -1), std::string("买牛奶"), "最近待办", std::nullopt, std::nullopt,
                                 TodoPriority::normal, at(0));
        EXPECT_TRUE(state->addTodo(todo));
        settle();
    }

    bool favourite(const Uuid& id) const {
        for (const ClipboardRecord& record : state->records()) {
            if (record.id == id) {
                return record.isFavorite();
            }
        }
        return false;
    }

    std::optional<ClipboardGroup> folder;
    TodoItem todo;
};

TEST_F(HistoryKeyMapTest, EachKeyActsOrPassesByTheStateTheFocusAndTheUsersKeys) {
    struct Case {
        const char* name;
        std::function<void()> setUp;
        KeyEvent event;
        Where where;
        bool consumed;
        std::function<void()> check;
    };
    std::int64_t focusRequests = 0;
    const Case cases[] = {
        {"the open dialog passes Ctrl+F", [&] { vm().requestDeleteConfirmation(); }, press(Keys::f, ctrl), noField,
         false, [&] { EXPECT_EQ(vm().searchFocusRequestID(), focusRequests); }},
        {"the open dialog swallows a plain key", [&] { vm().requestDeleteConfirmation(); }, press(aKey), searchField,
         true, [&] { EXPECT_TRUE(vm().deleteConfirmation()); }},
        {"the favourite key toggles the selection",
         {},
         press(dKey, ctrl),
         noField,
         true,
         [&] { EXPECT_TRUE(favourite(uuid(1))); }},
        {"a repeated favourite key is swallowed",
         {},
         press(dKey, ctrl, true),
         noField,
         true,
         [&] { EXPECT_FALSE(favourite(uuid(1))); }},
        {"the favourite key with an extra Caps Lock",
         {},
         press(dKey, ctrl | capsLock),
         noField,
         true,
         [&] { EXPECT_TRUE(favourite(uuid(1))); }},
        {"the favourite key with an extra Shift is another key",
         {},
         press(dKey, ctrl | shift),
         noField,
         false,
         [&] { EXPECT_FALSE(favourite(uuid(1))); }},
        {"composing: the favourite key reaches the input method",
         {},
         press(dKey, ctrl),
         composingInSearch,
         false,
         [&] { EXPECT_FALSE(favourite(uuid(1))); }},
        {"composing: the pin key still pins",
         {},
         press(pKey, ctrl),
         composingInSearch,
         true,
         [&] { EXPECT_EQ(pinned.size(), 1u); }},
        {"a form field keeps the favourite key",
         {},
         press(dKey, ctrl),
         formField,
         false,
         [&] { EXPECT_FALSE(favourite(uuid(1))); }},
        {"a form field keeps Ctrl+G",
         {},
         press(Keys::g, ctrl),
         formField,
         false,
         [&] { EXPECT_FALSE(vm().inspectorMode()); }},
        {"a form field keeps Ctrl+Backspace",
         {},
         press(Keys::deleteKey, ctrl),
         formField,
         false,
         [&] { EXPECT_EQ(state->records().size(), 3u); }},
        {"Ctrl+F acts from a form field",
         {},
         press(Keys::f, ctrl),
         formField,
         true,
         [&] { EXPECT_EQ(vm().searchFocusRequestID(), focusRequests + 1); }},
        {"Ctrl+G starts a folder of the selection",
         {},
         press(Keys::g, ctrl),
         noField,
         true,
         [&] { EXPECT_EQ(vm().inspectorMode(), HistoryInspectorMode::newGroup()); }},
        {"Ctrl+2 lists texts",
         {},
         press(Keys::two, ctrl),
         searchField,
         true,
         [&] { EXPECT_EQ(vm().selectedFilter(), HistoryFilter::text); }},
        {"Ctrl+5 is no filter key",
         {},
         press(fiveKey, ctrl),
         noField,
         false,
         [&] { EXPECT_EQ(vm().selectedFilter(), HistoryFilter::all); }},
        {"Tab cycles the filter",
         {},
         press(Keys::tab),
         searchField,
         true,
         [&] { EXPECT_EQ(vm().selectedFilter(), HistoryFilter::favorites); }},
        {"Tab stays in a form field",
         {},
         press(Keys::tab),
         formField,
         false,
         [&] { EXPECT_EQ(vm().selectedFilter(), HistoryFilter::all); }},
        {"arrows move the cards from the search field",
         {},
         press(Keys::right),
         searchField,
         true,
         [&] { EXPECT_EQ(vm().selectedItemID(), ID::record(uuid(2))); }},
        {"Return is left to the search field",
         {},
         press(Keys::returnKey),
         searchField,
         false,
         [&] { EXPECT_TRUE(pasted.empty()); }},
        {"Return pastes the selection",
         {},
         press(Keys::returnKey),
         noField,
         true,
         [&] { EXPECT_EQ(pasted.size(), 1u); }},
        {"Return with nothing selected passes", [&] { vm().setSelectedItemID(std::nullopt); }, press(Keys::returnKey),
         noField, false, [&] { EXPECT_TRUE(pasted.empty()); }},
        {"Space opens a folder",
         [&] {
             vm().setSelectedFilter(HistoryFilter::favorites);
             settle();
             vm().setSelectedItemID(ID::group(folder->id));
         },
         press(Keys::space), noField, true, [&] { EXPECT_EQ(vm().folderGrid().openFolderID(), folder->id); }},
        {"Space on a todo passes",
         [&] {
             vm().setSelectedFilter(HistoryFilter::todos);
             vm().setSelectedItemID(ID::todo(todo.id));
         },
         press(Keys::space), noField, false, [&] { EXPECT_FALSE(vm().folderGrid().openFolderID()); }},
        {"Space checks a record while multi-selecting",
         [&] {
             vm().enterMultiSelect();
             vm().setSelectedItemID(ID::record(uuid(2)));
         },
         press(Keys::space), noField, true,
         [&] {
             EXPECT_EQ(vm().multiSelection(), (std::vector<Uuid>{uuid(1), uuid(2)}));
         }},
        {"Ctrl+Backspace deletes the selection",
         {},
         press(Keys::deleteKey, ctrl),
         noField,
         true,
         [&] { EXPECT_EQ(state->records().size(), 2u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state->raiseHistoryPresentationID();
        settle();
        pinned.clear();
        pasted.clear();
        vm().setSearchFocused(c.where == searchField || c.where == composingInSearch);
        if (c.setUp) {
            c.setUp();
        }
        focusRequests = vm().searchFocusRequestID();
        EXPECT_EQ(panel->handleKey(c.event, focusOf(c.where)), c.consumed);
        settle();
        c.check();
        // Back to no favourites for the next case.
        if (favourite(uuid(1))) {
            vm().toggleFavorite(state->records().front());
            settle();
        }
    }
}

TEST_F(HistoryKeyMapTest, EscapeClosesTheInnermostThingFirstAndThePanelLast) {
    vm().setSearchText("text");
    vm().openFolder(folder->id);
    vm().setSelectedItemID(ID::record(uuid(1)));
    vm().enterMultiSelect();
    vm().openInspector(HistoryInspectorMode::todo());
    settle();
    ASSERT_TRUE(vm().hasPendingSearchDebounce());
    ASSERT_TRUE(vm().inspectorMode());

    vm().setSearchFocused(true);
    // While a card is lifted out of the clothesline, Escape belongs to the drag.
    const HistoryKeyMap::Hooks lifting{{}, [&] { ++closes; }, [] { return true; }};
    EXPECT_FALSE(HistoryKeyMap::handleKey(vm(), press(Keys::escape), focusOf(searchField), lifting));
    EXPECT_TRUE(vm().inspectorMode());

    const auto escape = [&] { return panel->handleKey(press(Keys::escape), focusOf(searchField)); };
    EXPECT_TRUE(escape());
    EXPECT_FALSE(vm().inspectorMode());
    EXPECT_TRUE(vm().isMultiSelecting());
    EXPECT_TRUE(escape());
    EXPECT_FALSE(vm().isMultiSelecting());
    EXPECT_TRUE(vm().folderGrid().openFolderID());
    EXPECT_TRUE(escape());
    EXPECT_FALSE(vm().folderGrid().openFolderID());
    EXPECT_EQ(vm().searchText(), "text");
    EXPECT_TRUE(escape());
    EXPECT_EQ(vm().searchText(), "");
    scheduler->advance(1);
    EXPECT_EQ(vm().debouncedSearchText(), "") << "the pending search went too";
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(escape());
    EXPECT_EQ(closes, 1);
}

} // namespace
} // namespace tavrilune::testing
