#include <string>
#include <vector>

#include <QDateTime>
#include <QVariantMap>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/app/panels/todo/TodoPanelTestSupport.h"

namespace tavrilune::testing {
namespace {

using ::testing::ElementsAre;

class TodoPanelModelTest : public TodoPanelFixture {
protected:
    std::vector<std::string> railTitles() const {
        std::vector<std::string> titles;
        for (const QVariant& entry : model->categories()) {
            const QVariantMap map = entry.toMap();
            titles.push_back(map.value("title").toString().toStdString() + " " +
                             std::to_string(map.value("count").toInt()) +
                             (map.value("isSelected").toBool() ? " *" : ""));
        }
        return titles;
    }

    TodoDraft draft(std::string title, std::string category = "最近待办", std::string link = "") const {
        return TodoDraft{std::move(title), "",           std::move(category),
                         std::move(link),  std::nullopt, TodoPriority::normal};
    }

    const TodoItem& stored(std::uint64_t n) const {
        for (const TodoItem& item : state->todos()) {
            if (item.id == uuid(n)) {
                return item;
            }
        }
        throw std::out_of_range("no such todo");
    }
};

// MARK: Filters and the rail

TEST_F(TodoPanelModelTest, ListsOpenTodosByDueDateThenNewestAndCompletedOnesLast) {
    add({todo(1), todo(2, "工作", false, day(12)), todo(3, "工作", true, day(9)), todo(4, "工作", false, day(11)),
         todo(5)});
    makeModel();
    EXPECT_THAT(shownTitles(), ElementsAre("待办 4", "待办 2", "待办 5", "待办 1", "待办 3"));

    model->selectFilter(TodoListFilter::completed);
    EXPECT_THAT(shownTitles(), ElementsAre("待办 3"));
    model->selectFilter(TodoListFilter::incomplete);
    EXPECT_EQ(model->filteredCount(), 4);
    clock->setNow(day(12, 9));
    model->selectFilter(TodoListFilter::today);
    EXPECT_THAT(shownTitles(), ElementsAre("待办 2"));
}

TEST_F(TodoPanelModelTest, RailCountsEveryTodoOfACategoryWhateverTheStatusFilter) {
    add({todo(1, "工作"), todo(2, "生活", true), todo(3, "工作", true)});
    makeModel();
    model->selectFilter(TodoListFilter::incomplete);
    EXPECT_THAT(railTitles(), ElementsAre("全部 3 *", "工作 2", "生活 1"));
    model->selectCategory(std::optional<std::string>("生活"));
    EXPECT_THAT(railTitles(), ElementsAre("全部 3", "工作 2", "生活 1 *"));
    EXPECT_TRUE(shownTitles().empty());
    EXPECT_EQ(model->headerSubtitle(), "0 项 · 生活");
}

TEST_F(TodoPanelModelTest, TheQRTabsHeaderCountsTheCodesAsTheyComeAndGo) {
    makeModel();
    model->selectTab(TodoPanelTab::qrCodes);
    int announced = 0;
    QObject::connect(model.get(), &TodoPanelModel::subtitlesChanged, [&] { ++announced; });
    const QRCodeRecord code = state->createQRCode(textRecord(1, 0), "内容");
    EXPECT_EQ(model->headerSubtitle(), "1 个二维码");
    EXPECT_EQ(model->compactHeaderSubtitle(), "1 个");
    ASSERT_TRUE(state->deleteQRCode(code));
    EXPECT_EQ(model->headerSubtitle(), "0 个二维码");
    EXPECT_EQ(announced, 2);
}

// A category the user happened to name "全部" is one category like the others.
TEST_F(TodoPanelModelTest, ACategoryNamedAllShowsOnlyItsOwnTodos) {
    add({todo(1, "全部"), todo(2, "工作")});
    makeModel();
    EXPECT_EQ(model->headerSubtitle(), "2 项 · 全部");
    model->selectCategory(std::optional<std::string>("全部"));
    EXPECT_THAT(shownTitles(), ElementsAre("待办 1"));
    EXPECT_THAT(railTitles(), ElementsAre("全部 2", "全部 1 *", "工作 1"));

    model->resetFilters();
    EXPECT_FALSE(model->selectedCategory());
    EXPECT_THAT(railTitles(), ElementsAre("全部 2 *", "全部 1", "工作 1"));
}

TEST_F(TodoPanelModelTest, ACategoryThatLosesItsLastTodoFallsBackToAll) {
    add({todo(1, "生活"), todo(2, "工作")});
    makeModel();
    model->selectCategory(std::optional<std::string>("生活"));
    model->selectTodo(std::optional<Uuid>(uuid(1)));
    model->deleteTodo(uuid(1));
    EXPECT_FALSE(model->selectedCategory());
    EXPECT_THAT(shownTitles(), ElementsAre("待办 2"));
    EXPECT_EQ(model->selectedTodoID(), uuid(2));
}

TEST_F(TodoPanelModelTest, NothingIsSelectedOnFirstShowUntilTheListChanges) {
    add({todo(1), todo(2)});
    makeModel();
    EXPECT_FALSE(model->selectedTodoID());
    model->selectFilter(TodoListFilter::completed);
    EXPECT_FALSE(model->selectedTodoID());
    model->selectFilter(TodoListFilter::all);
    EXPECT_EQ(model->selectedTodoID(), uuid(2));
}

// MARK: Writes

TEST_F(TodoPanelModelTest, SavingAnEditTrimsNormalisesAndDropsABlankLink) {
    TodoItem withLink = todo(1);
    withLink.externalLinkString = "https://example.com";
    add({withLink});
    makeModel();
    model->editTodo(uuid(1));
    ASSERT_TRUE(model->isEditingTodo());

    EXPECT_TRUE(model->saveEdit(TodoDraft{"  新标题 ", " 说明 ", " a / /b ", "   ", std::nullopt, TodoPriority::high}));
    const TodoItem& saved = stored(1);
    EXPECT_EQ(saved.title, "新标题");
    EXPECT_EQ(saved.detail, "说明");
    EXPECT_EQ(saved.categoryPath, "a / b");
    EXPECT_FALSE(saved.externalLinkString);
    EXPECT_EQ(saved.priority, TodoPriority::high);
    EXPECT_FALSE(model->isEditingTodo());
    EXPECT_EQ(model->feedback(), TodoFeedback::todoUpdated);
}

TEST_F(TodoPanelModelTest, ABlankTitleOrARefusedWriteKeepsTheEditPopoverAndTheList) {
    add({todo(1)});
    makeModel();
    model->editTodo(uuid(1));
    const std::vector<TodoItem> before = state->todos();

    EXPECT_FALSE(model->saveEdit(draft(" \n ")));
    EXPECT_TRUE(model->isEditingTodo());
    EXPECT_EQ(state->todos(), before);

    AppStateTestAccess::blockWrites(*state);
    EXPECT_FALSE(model->saveEdit(draft("改过的")));
    EXPECT_TRUE(model->isEditingTodo());
    EXPECT_EQ(state->todos(), before);
    EXPECT_FALSE(model->feedback());
}

TEST_F(TodoPanelModelTest, EditingATodoThatIsGoneWritesNothing) {
    add({todo(1), todo(2)});
    makeModel();
    model->editTodo(uuid(1));
    ASSERT_TRUE(state->deleteTodo(todo(1)));
    EXPECT_FALSE(model->saveEdit(draft("还在吗")));
    EXPECT_TRUE(model->isEditingTodo());
    EXPECT_EQ(state->todos().size(), 1u);
}

TEST_F(TodoPanelModelTest, CreatingResetsFiltersSelectsTheNewTodoAndSaysSo) {
    add({todo(1, "工作", true), todo(2, "生活")});
    makeModel();
    model->selectFilter(TodoListFilter::completed);
    model->selectCategory(std::optional<std::string>("工作"));
    model->beginCreating();

    EXPECT_TRUE(model->create(draft("  买牛奶 ", " 家务/ 采购 ")));
    EXPECT_FALSE(model->isCreatingTodo());
    EXPECT_EQ(model->selectedFilter(), TodoListFilter::all);
    EXPECT_FALSE(model->selectedCategory());
    ASSERT_TRUE(model->selectedTodo());
    EXPECT_EQ(model->selectedTodo()->title, "买牛奶");
    EXPECT_EQ(model->selectedTodo()->categoryPath, "家务 / 采购");
    EXPECT_EQ(model->selectedTodo()->id, state->todos().front().id);
    EXPECT_EQ(model->feedback(), TodoFeedback::todoCreated);
    EXPECT_EQ(model->banner()->message(), "待办已创建");
}

TEST_F(TodoPanelModelTest, ABlankOrRefusedNewTodoKeepsThePopoverOpenWithoutBanner) {
    makeModel();
    model->beginCreating();
    EXPECT_FALSE(model->create(draft("   ")));
    AppStateTestAccess::blockWrites(*state);
    EXPECT_FALSE(model->create(draft("买牛奶")));
    EXPECT_TRUE(model->isCreatingTodo());
    EXPECT_TRUE(state->todos().empty());
    EXPECT_FALSE(model->feedback());
}

TEST_F(TodoPanelModelTest, ALinkOpensOnlyWhenItParsesAsAURLWithAScheme) {
    const std::pair<std::string, bool> links[] = {{"https://example.com/a?b=1", true},
                                                  {"mailto:someone@example.com", true},
                                                  {"example.com", false},
                                                  {"", false},
                                                  {"http://exa mple.com", false}};
    std::uint64_t n = 0;
    for (const auto& [link, opens] : links) {
        TodoItem item = todo(++n);
        item.externalLinkString = link;
        add({item});
    }
    makeModel();
    for (std::uint64_t id = 1; id <= n; ++id) {
        model->openLink(uuid(id));
    }
    EXPECT_THAT(urls->opened, ElementsAre("https://example.com/a?b=1", "mailto:someone@example.com"));
}

// MARK: Banners

TEST_F(TodoPanelModelTest, DeletingShowsAnUndoableBannerForFiveSeconds) {
    add({todo(1), todo(2), todo(3)});
    makeModel();
    model->selectTodo(std::optional<Uuid>(uuid(2)));
    ASSERT_TRUE(model->handleKey(key(51), false));
    EXPECT_EQ(model->banner()->message(), "待办已删除");
    EXPECT_EQ(model->banner()->actionTitle(), "撤销");
    EXPECT_EQ(model->selectedTodoID(), uuid(3));

    scheduler->advance(4.9);
    EXPECT_EQ(model->feedback(), TodoFeedback::todoDeleted);
    scheduler->advance(0.1);
    EXPECT_FALSE(model->feedback());
}

TEST_F(TodoPanelModelTest, UndoPutsTheTodoBackInPlaceClearsTheBannerAndLeavesTheSelection) {
    add({todo(1), todo(2), todo(3)});
    makeModel();
    model->deleteTodo(uuid(2));
    model->selectTodo(std::optional<Uuid>(uuid(1)));
    model->undoDeletion();
    EXPECT_THAT(idsOf(state->todos()), ElementsAre(uuid(3), uuid(2), uuid(1)));
    EXPECT_FALSE(model->feedback());
    EXPECT_EQ(model->selectedTodoID(), uuid(1));

    model->undoDeletion();
    EXPECT_EQ(model->banner()->message(), "数据库保存失败，操作已回滚");
    scheduler->advance(4);
    EXPECT_FALSE(model->feedback());
}

TEST_F(TodoPanelModelTest, AnEarlierBannersClearingEndsALaterOneOfTheSameKind) {
    add({todo(1), todo(2)});
    makeModel();
    model->deleteTodo(uuid(1));
    scheduler->advance(3);
    model->deleteTodo(uuid(2));
    scheduler->advance(1.9);
    EXPECT_EQ(model->feedback(), TodoFeedback::todoDeleted);
    scheduler->advance(0.1);
    EXPECT_FALSE(model->feedback());
}

TEST_F(TodoPanelModelTest, AClearingLeavesABannerOfAnotherKind) {
    add({todo(1)});
    makeModel();
    model->deleteTodo(uuid(1));
    scheduler->advance(3);
    model->beginCreating();
    ASSERT_TRUE(model->create(draft("新的")));
    scheduler->advance(2); // the deletion's clearing is due now
    EXPECT_EQ(model->feedback(), TodoFeedback::todoCreated);
    scheduler->advance(2);
    EXPECT_FALSE(model->feedback());
}

// MARK: Auto-hide

TEST_F(TodoPanelModelTest, EitherEditorSuspendsAutoHideUntilBothAreClosed) {
    add({todo(1)});
    makeModel();
    model->beginCreating();
    model->editTodo(uuid(1));
    model->cancelCreating();
    EXPECT_THAT(suspensions, ElementsAre(true));
    model->handleKey(key(53), false);
    EXPECT_THAT(suspensions, ElementsAre(true, false));
    EXPECT_EQ(closes, 0);

    model->beginCreating();
    model.reset();
    EXPECT_THAT(suspensions, ElementsAre(true, false, true, false));
}

TEST_F(TodoPanelModelTest, ThePinButtonTellsTheShellItsNewState) {
    makeModel();
    model->togglePinned();
    model->togglePinned();
    EXPECT_THAT(pins, ElementsAre(true, false));
    EXPECT_FALSE(model->isPinned());
}

} // namespace
} // namespace tavrilune::testing
