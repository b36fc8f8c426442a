#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/panels/history/FolderGridState.h"
#include "tests/app/panels/dropdown/DropdownTestSupport.h"

namespace tavrilune::testing {
namespace {

using Tab = MenuBarDropdownTab;
using Field = MenuBarDropdownModel::Field;

class DropdownStateTest : public DropdownFixture {
protected:
    ClipboardGroup makeFolder(std::string name, std::vector<Uuid> members) {
        auto created = started(state->createGroup(std::move(name), 2, std::move(members), false));
        settle();
        EXPECT_TRUE(created->has_value() && created->value().has_value());
        return created->value().value_or(ClipboardGroup{});
    }

    static ClipboardRecord favourite(std::uint64_t n, ClipboardKind kind, double createdAt) {
        ClipboardRecord record = textRecord(n, createdAt);
        record.kind = kind;
        record.favoritedAt = at(createdAt);
        if (kind == ClipboardKind::image) {
            record.text.reset();
            record.imagePath = "/nonexistent/image.png";
        }
        return record;
    }
};

TEST_F(DropdownStateTest, AnOpeningStartsAfreshButKeepsTheTabThePagesAndTheQuickTodo) {
    MenuBarDropdownModel& panel = makeModel();
    answerReload(10);
    panel.clickTab(static_cast<int>(Tab::text));
    panel.setQuickTodoTitle("买牛奶");
    panel.setSearchText("text");
    scheduler->advance(MenuBarDropdownModel::searchDebounceSeconds);
    fetches.cancelAll();
    panel.setSelectedIndex(3);
    panel.requestDeleteConfirmation();
    const PagedRecords pagesBefore = panel.page(PagedTab::text);
    std::vector<int> focusRequests;
    QObject::connect(&panel, &MenuBarDropdownModel::focusRequested, [&](int field) { focusRequests.push_back(field); });

    session.publishOpenRequest(false);
    EXPECT_EQ(panel.deleteConfirmation(), std::nullopt);
    EXPECT_EQ(panel.searchText(), "");
    EXPECT_EQ(panel.appliedQuery(), "");
    EXPECT_FALSE(panel.hasPendingSearchDebounce());
    EXPECT_EQ(panel.selectedIndex(), 0);
    EXPECT_FALSE(panel.showsKeyboardSelection());
    EXPECT_EQ(panel.selectedTab(), Tab::text);
    EXPECT_EQ(panel.quickTodoTitle(), "买牛奶");
    EXPECT_EQ(panel.page(PagedTab::text).records, pagesBefore.records);
    // The search field takes the keyboard one turn of the run loop later.
    EXPECT_TRUE(focusRequests.empty());
    scheduler->runReady();
    EXPECT_EQ(panel.focusedField(), Field::search);
    EXPECT_EQ(focusRequests, std::vector<int>{static_cast<int>(Field::search)});

    session.publishOpenRequest(true);
    EXPECT_TRUE(panel.showsKeyboardSelection());
}

TEST_F(DropdownStateTest, TheSearchAppliesOnce150msAfterTheLastKeyAndAClearedFieldAtOnce) {
    MenuBarDropdownModel& panel = makeModel();
    answerReload(0);
    int applied = 0;
    QObject::connect(&panel, &MenuBarDropdownModel::appliedQueryChanged, [&] { ++applied; });
    panel.setSearchText("a");
    EXPECT_TRUE(panel.showsKeyboardSelection());
    scheduler->advance(0.1);
    panel.setSearchText("ab");
    scheduler->advance(0.149);
    EXPECT_EQ(applied, 0);
    scheduler->advance(0.001);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(panel.appliedQuery(), "ab");
    fetches.cancelAll();

    panel.setSearchText("");
    EXPECT_EQ(panel.appliedQuery(), "");
    EXPECT_EQ(applied, 2);
    EXPECT_FALSE(panel.hasPendingSearchDebounce());
}

TEST_F(DropdownStateTest, AReloadLoadsFavouritesTextAndImagesInTurnThenTheOpenFolder) {
    useSQLiteBackend(textRecords(3));
    const ClipboardGroup folder = makeFolder("工作", {uuid(1)});
    MenuBarDropdownModel& panel = makeModel();
    answerReload(3);
    panel.folderGrid().open(folder.id, uuid(1));
    settle();
    ASSERT_EQ(panel.folderGrid().members().size(), 1u);

    std::vector<std::string> events;
    QObject::connect(&panel.folderGrid(), &FolderGridState::changed, [&] { events.push_back("grid"); });
    fetches.asked.clear();
    auto added = started(state->setGroupMembership({uuid(2)}, folder.id, true));
    settle();
    ASSERT_EQ(fetches.asked.size(), 1u);
    EXPECT_TRUE(fetches.asked[0].favoritesOnly);
    fetches.answerFromStore(0);
    ASSERT_EQ(fetches.asked.size(), 2u);
    EXPECT_EQ(fetches.asked[1].kind, HistoryQuery::Kind::textAndLink);
    fetches.answerFromStore(3);
    ASSERT_EQ(fetches.asked.size(), 3u);
    EXPECT_EQ(fetches.asked[2].kind, HistoryQuery::Kind::image);
    settle();
    EXPECT_TRUE(events.empty()) << "the folder reloaded before the images";
    fetches.answerFromStore(0);
    settle();
    EXPECT_EQ(events, std::vector<std::string>{"grid"});
    EXPECT_EQ(panel.folderGrid().members().size(), 2u);
}

TEST_F(DropdownStateTest, TheListsLoadWhenTheViewFirstShowsAndThenFollowTheHistoryWhileHidden) {
    useSQLiteBackend(textRecords(3));
    MenuBarDropdownModel& panel = makeModel(true, false);
    const ClipboardGroup folder = makeFolder("工作", {});
    auto added = started(state->setGroupMembership({uuid(1)}, folder.id, true));
    settle();
    EXPECT_TRUE(fetches.asked.empty()) << "a list loaded before the view ever showed";

    panel.panelVisibilityChanged(true);
    ASSERT_EQ(fetches.asked.size(), 1u);
    answerReload(3);
    EXPECT_EQ(panel.page(PagedTab::text).records.size(), 3u);

    panel.panelVisibilityChanged(false);
    panel.panelVisibilityChanged(true);
    EXPECT_EQ(fetches.asked.size(), 3u) << "showing again with the same history loaded anew";
    panel.panelVisibilityChanged(false);
    auto removed = started(state->setGroupMembership({uuid(1)}, folder.id, false));
    settle();
    ASSERT_EQ(fetches.asked.size(), 4u) << "the hidden view missed a change of the history";
    EXPECT_TRUE(fetches.asked[3].favoritesOnly);
}

TEST_F(DropdownStateTest, DeleteAllAsksAboutTheTabsOwnRecordsAndNothingOnTodosAndQRCodes) {
    MenuBarDropdownModel& panel = makeModel();
    struct Case {
        Tab tab;
        std::optional<HistoryDeleteConfirmation> expected;
    };
    using Scope = HistoryDeleteConfirmation::Scope;
    const Case cases[] = {
        {Tab::favorites, HistoryDeleteConfirmation(Scope::favorites(), "收藏")},
        {Tab::text, HistoryDeleteConfirmation(Scope::kind(HistoryQuery::Kind::textAndLink), "文本")},
        {Tab::images, HistoryDeleteConfirmation(Scope::kind(HistoryQuery::Kind::image), "图片")},
        {Tab::todos, std::nullopt},
        {Tab::qrCodes, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(title(c.tab)));
        panel.cancelDeleteConfirmation();
        panel.setSelectedTab(c.tab);
        panel.requestDeleteConfirmation();
        EXPECT_EQ(panel.deleteConfirmation(), c.expected);
    }
}

TEST_F(DropdownStateTest, DeletingFavouritesTakesEveryFavouriteAndFolderAndStartsTheSelectionOver) {
    useSQLiteBackend({favourite(1, ClipboardKind::text, -1), favourite(2, ClipboardKind::image, -2),
                      favourite(3, ClipboardKind::link, -3), textRecord(4, -4), textRecord(5, -5)});
    makeFolder("收藏夹", {uuid(1), uuid(2)});
    MenuBarDropdownModel& panel = makeModel(false);
    settle();
    ASSERT_EQ(panel.page(PagedTab::favorites).records.size(), 3u);
    panel.setShowsKeyboardSelection(true);
    panel.setSelectedIndex(2);
    panel.requestDeleteConfirmation();
    const HistoryDeletion deletion = panel.deleteConfirmation()->deletion();
    EXPECT_EQ(deletion, (HistoryDeletion{HistoryQuery::Kind::all, true, true}));

    panel.confirmDelete(deletion);
    EXPECT_EQ(panel.deleteConfirmation(), std::nullopt);
    EXPECT_EQ(panel.page(PagedTab::favorites).records.size(), 3u) << "deleted before the dialog closed";
    settle();
    EXPECT_EQ(panel.selectedIndex(), 0);
    EXPECT_TRUE(panel.page(PagedTab::favorites).records.empty());
    EXPECT_EQ(recordIDs(panel.page(PagedTab::text)), (std::vector<Uuid>{uuid(4), uuid(5)}));
    EXPECT_TRUE(state->groups().empty());
}

TEST_F(DropdownStateTest, ARefusedDeletionStillStartsTheSelectionOver) {
    useSQLiteBackend(textRecords(3));
    MenuBarDropdownModel& panel = makeModel(false);
    settle();
    panel.setSelectedTab(Tab::text);
    panel.setSelectedIndex(2);
    AppStateTestAccess::blockWrites(*state);
    panel.requestDeleteConfirmation();
    panel.confirmDelete(panel.deleteConfirmation()->deletion());
    settle();
    EXPECT_EQ(panel.selectedIndex(), 0);
    EXPECT_EQ(panel.page(PagedTab::text).records.size(), 3u);
    EXPECT_EQ(state->persistenceMessage(), "数据库处于损坏保护状态，本次删除未写入磁盘。");
}

TEST_F(DropdownStateTest, ChangingTabOrSearchStartsTheSelectionOverAndTheChipFollowsTheCollectingFolder) {
    useSQLiteBackend(textRecords(2));
    const ClipboardGroup folder = makeFolder("收集", {});
    MenuBarDropdownModel& panel = makeModel();
    answerReload(2);
    EXPECT_FALSE(panel.hasCollectingFolder());
    state->setCollectingGroupID(folder.id);
    EXPECT_EQ(panel.collectingFolder().value("name").toString(), QString::fromUtf8("收集"));
    panel.stopCollecting();
    EXPECT_EQ(state->collectingGroupID(), std::nullopt);
    EXPECT_FALSE(panel.hasCollectingFolder());

    panel.folderGrid().open(folder.id, folder.id);
    panel.setSelectedIndex(1);
    panel.setSelectedTab(Tab::images);
    EXPECT_EQ(panel.selectedIndex(), 0);
    EXPECT_EQ(panel.folderGrid().openFolderID(), std::nullopt);
    panel.panelVisibilityChanged(true);
    panel.folderGrid().open(folder.id, folder.id);
    panel.panelVisibilityChanged(false);
    EXPECT_EQ(panel.folderGrid().openFolderID(), std::nullopt);
}

TEST_F(DropdownStateTest, TodosAndQRCodesAreFilteredInMemoryByTheFoldedSearch) {
    useSQLiteBackend();
    ASSERT_TRUE(state->addTodo(TodoItem{uuid(1), "Buy Milk", "", false, "最近待办", std::nullopt, TodoPriority::normal,
                                        std::nullopt, std::nullopt, at(1)}));
    ASSERT_TRUE(state->addTodo(TodoItem{uuid(2), "写周报", "", false, "最近待办", std::nullopt, TodoPriority::normal,
                                        std::nullopt, std::nullopt, at(2)}));
    MenuBarDropdownModel& panel = makeModel();
    panel.setSelectedTab(Tab::todos);
    EXPECT_EQ(panel.currentItemIDs(), (std::vector<Uuid>{uuid(2), uuid(1)}));
    panel.setSearchText("b mk");
    scheduler->advance(MenuBarDropdownModel::searchDebounceSeconds);
    EXPECT_EQ(panel.currentItemIDs(), std::vector<Uuid>{uuid(1)});
}

} // namespace
} // namespace tavrilune::testing
