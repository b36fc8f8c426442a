#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/panels/todo/TodoPanelTestSupport.h"

namespace tavrilune::testing {
namespace {

constexpr std::uint32_t kN = 45;
constexpr std::uint32_t kReturn = 36;
constexpr std::uint32_t kSpace = 49;
constexpr std::uint32_t kDelete = 51;
constexpr std::uint32_t kEscape = 53;
constexpr std::uint32_t kDown = 125;
constexpr std::uint32_t kUp = 126;
constexpr std::uint32_t kA = 0;
constexpr std::uint32_t kCtrl = HotKey::commandFlag;
constexpr std::uint32_t kShift = HotKey::shiftFlag;

class TodoPanelKeyTest;

struct KeyCase {
    std::string name;
    // Todos the store holds, by number; the newest is listed first.
    std::vector<int> todos;
    std::function<void(TodoPanelKeyTest&)> setup;
    KeyEvent key;
    bool textInputFocused = false;
    bool consumed = false;
    std::function<void(TodoPanelKeyTest&)> check;
};

class TodoPanelKeyTest : public TodoPanelFixture, public ::testing::WithParamInterface<KeyCase> {
public:
    TodoPanelModel& panel() { return *model; }
    std::string selectedTitle() const {
        const auto selected = model->selectedTodo();
        return selected ? selected->title : "";
    }
    bool isCompleted(int n) const {
        for (const TodoItem& item : state->todos()) {
            if (item.id == uuid(static_cast<std::uint64_t>(n))) {
                return item.isCompleted;
            }
        }
        return false;
    }
    std::size_t storedCount() const { return state->todos().size(); }
    int closeCount() const { return closes; }
};

TEST_P(TodoPanelKeyTest, KeyDecidesInOrderOfPrecedence) {
    const KeyCase& c = GetParam();
    for (int n : c.todos) {
        ASSERT_TRUE(state->addTodo(todo(static_cast<std::uint64_t>(n))));
    }
    makeModel();
    if (c.setup) {
        c.setup(*this);
    }
    EXPECT_EQ(model->handleKey(c.key, c.textInputFocused), c.consumed);
    c.check(*this);
}

void select(TodoPanelKeyTest& t, int n) {
    t.panel().selectTodo(std::optional<Uuid>(uuid(static_cast<std::uint64_t>(n))));
}

const KeyCase kCases[] = {
    {"CtrlNOnTheQRTabOpensTheNewTodoPopoverOnTheTodoTab",
     {1},
     [](auto& t) { t.panel().selectTab(TodoPanelTab::qrCodes); },
     KeyEvent{kN, kCtrl | kShift},
     false,
     true,
     [](auto& t) {
         EXPECT_EQ(t.panel().selectedTab(), TodoPanelTab::todos);
         EXPECT_TRUE(t.panel().isCreatingTodo());
     }},
    {"CtrlNIsTakenWhileTyping",
     {1},
     {},
     KeyEvent{kN, kCtrl},
     true,
     true,
     [](auto& t) { EXPECT_TRUE(t.panel().isCreatingTodo()); }},
    {"PlainNIsLeftAlone",
     {1},
     {},
     KeyEvent{kN, kShift},
     false,
     false,
     [](auto& t) { EXPECT_FALSE(t.panel().isCreatingTodo()); }},
    {"EscapeClosesTheNewTodoPopoverFirst",
     {1},
     [](auto& t) {
         t.panel().editTodo(uuid(1));
         t.panel().beginCreating();
     },
     KeyEvent{kEscape, kShift},
     true,
     true,
     [](auto& t) {
         EXPECT_FALSE(t.panel().isCreatingTodo());
         EXPECT_TRUE(t.panel().isEditingTodo());
         EXPECT_EQ(t.closeCount(), 0);
     }},
    {"EscapeThenClosesTheEditPopover",
     {1},
     [](auto& t) { t.panel().editTodo(uuid(1)); },
     KeyEvent{kEscape},
     false,
     true,
     [](auto& t) {
         EXPECT_FALSE(t.panel().isEditingTodo());
         EXPECT_EQ(t.closeCount(), 0);
     }},
    {"EscapeThenClosesThePanel",
     {1},
     {},
     KeyEvent{kEscape},
     false,
     true,
     [](auto& t) { EXPECT_EQ(t.closeCount(), 1); }},
    {"SpaceGoesToAFocusedTextField",
     {1},
     [](auto& t) { select(t, 1); },
     KeyEvent{kSpace},
     true,
     false,
     [](auto& t) { EXPECT_FALSE(t.isCompleted(1)); }},
    {"ReturnGoesToAFocusedTextField",
     {1},
     [](auto& t) { select(t, 1); },
     KeyEvent{kReturn},
     true,
     false,
     [](auto& t) { EXPECT_FALSE(t.panel().isEditingTodo()); }},
    {"DeleteGoesToAFocusedTextField",
     {1},
     [](auto& t) { select(t, 1); },
     KeyEvent{kDelete},
     true,
     false,
     [](auto& t) { EXPECT_EQ(t.storedCount(), 1u); }},
    {"SpaceOnTheQRTabIsLeftAlone",
     {1},
     [](auto& t) {
         select(t, 1);
         t.panel().selectTab(TodoPanelTab::qrCodes);
     },
     KeyEvent{kSpace},
     false,
     false,
     [](auto& t) { EXPECT_FALSE(t.isCompleted(1)); }},
    {"DownOnTheQRTabIsLeftAlone",
     {1, 2},
     [](auto& t) { t.panel().selectTab(TodoPanelTab::qrCodes); },
     KeyEvent{kDown},
     false,
     false,
     [](auto& t) { EXPECT_FALSE(t.panel().selectedTodoID()); }},
    {"ReturnWithoutSelectionIsLeftAlone",
     {1},
     {},
     KeyEvent{kReturn},
     false,
     false,
     [](auto& t) { EXPECT_FALSE(t.panel().isEditingTodo()); }},
    {"SpaceWithoutSelectionIsLeftAlone",
     {1},
     {},
     KeyEvent{kSpace},
     false,
     false,
     [](auto& t) { EXPECT_FALSE(t.isCompleted(1)); }},
    {"DeleteOfATodoTheFilterHidesIsLeftAlone",
     {1},
     [](auto& t) {
         select(t, 1);
         t.panel().selectFilter(TodoListFilter::completed);
     },
     KeyEvent{kDelete},
     false,
     false,
     [](auto& t) { EXPECT_EQ(t.storedCount(), 1u); }},
    {"ReturnEditsTheSelectedTodo",
     {1, 2},
     [](auto& t) { select(t, 1); },
     KeyEvent{kReturn, kShift},
     false,
     true,
     [](auto& t) {
         ASSERT_TRUE(t.panel().editingTodo());
         EXPECT_EQ(t.panel().editingTodo()->id, uuid(1));
     }},
    {"SpaceTogglesTheSelectedTodo",
     {1},
     [](auto& t) { select(t, 1); },
     KeyEvent{kSpace},
     false,
     true,
     [](auto& t) { EXPECT_TRUE(t.isCompleted(1)); }},
    {"DownWithoutSelectionSelectsTheSecondTodo",
     {1, 2, 3},
     {},
     KeyEvent{kDown},
     false,
     true,
     [](auto& t) { EXPECT_EQ(t.selectedTitle(), "待办 2"); }},
    {"DownWithoutSelectionSelectsTheOnlyTodo",
     {1},
     {},
     KeyEvent{kDown},
     false,
     true,
     [](auto& t) { EXPECT_EQ(t.selectedTitle(), "待办 1"); }},
    {"UpWithoutSelectionSelectsTheFirstTodo",
     {1, 2, 3},
     {},
     KeyEvent{kUp},
     false,
     true,
     [](auto& t) { EXPECT_EQ(t.selectedTitle(), "待办 3"); }},
    {"DownStopsAtTheLastTodo",
     {1, 2, 3},
     [](auto& t) { select(t, 1); },
     KeyEvent{kDown},
     false,
     true,
     [](auto& t) { EXPECT_EQ(t.selectedTitle(), "待办 1"); }},
    {"UpStopsAtTheFirstTodo",
     {1, 2, 3},
     [](auto& t) { select(t, 3); },
     KeyEvent{kUp},
     false,
     true,
     [](auto& t) { EXPECT_EQ(t.selectedTitle(), "待办 3"); }},
    {"ArrowsInAnEmptyListAreTakenAndDoNothing",
     {},
     {},
     KeyEvent{kDown},
     false,
     true,
     [](auto& t) { EXPECT_FALSE(t.panel().selectedTodoID()); }},
    {"OtherKeysAreLeftAlone",
     {1},
     [](auto& t) { select(t, 1); },
     KeyEvent{kA, kCtrl},
     false,
     false,
     [](auto& t) { EXPECT_EQ(t.storedCount(), 1u); }},
};

INSTANTIATE_TEST_SUITE_P(Keys, TodoPanelKeyTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

} // namespace
} // namespace tavrilune::testing
