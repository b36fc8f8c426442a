#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/clipboard/ClipboardStore.h"
#include "core/clipboard/PasteboardTypes.h"
#include "tests/app/panels/history/HistoryTestSupport.h"
#include "tests/support/ClipboardRecordFixture.h"

namespace tavrilune::testing {
namespace {

using Case = HistoryFeedback::Case;
using ID = HistoryPanelItemID;

class HistoryCommandTest : public HistoryModelFixture {
protected:
    HistoryCommandTest() { start(textRecords(3)); }

    TodoItem addTodo(const std::string& title, bool completed = false) {
        TodoItem todo = TodoFactory::todo(textRecord(1, -1), title, "最近待办", std::nullopt, std::nullopt,
                                          TodoPriority::normal, at(0), *uuids);
        todo.isCompleted = completed;
        EXPECT_TRUE(state->addTodo(todo));
        return todo;
    }
};

TEST_F(HistoryCommandTest, DeletingTheSelectedItemActsByItsKind) {
    const TodoItem todo = addTodo("待办");
    const std::optional<ClipboardGroup> folder = createFolder("工作", {uuid(2)});
    ASSERT_TRUE(folder);

    struct Row {
        const char* name;
        HistoryFilter filter;
        std::optional<ID> selected;
        bool blocked;
        bool answer;
        std::optional<HistoryFeedback> feedback;
    };
    const Row rows[] = {
        {"nothing selected", HistoryFilter::all, std::nullopt, false, false, std::nullopt},
        {"folder card", HistoryFilter::favorites, ID::group(folder->id), false, false, std::nullopt},
        {"todo", HistoryFilter::todos, ID::todo(todo.id), false, true, HistoryFeedback::of(Case::todoDeleted)},
        {"record", HistoryFilter::all, ID::record(uuid(3)), false, true, HistoryFeedback::of(Case::recordDeleted)},
        {"record refused by the guard", HistoryFilter::all, ID::record(uuid(2)), true, true,
         HistoryFeedback::of(Case::persistenceFailed)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        state->raiseHistoryPresentationID();
        model->setSelectedFilter(row.filter);
        settle();
        model->setSelectedItemID(row.selected);
        if (row.blocked) {
            AppStateTestAccess::blockWrites(*state);
        }
        EXPECT_EQ(model->deleteSelectedItem(), row.answer);
        settle();
        EXPECT_EQ(model->feedback(), row.feedback);
        if (row.feedback == HistoryFeedback::of(Case::recordDeleted)) {
            EXPECT_EQ(model->selectedItemID(), ID::record(uuid(1)));
        } else if (row.blocked) {
            EXPECT_EQ(model->selectedItemID(), row.selected) << "a refused deletion keeps the selection";
        }
    }
    EXPECT_EQ(idsOf(state->records()), (std::vector<Uuid>{uuid(1), uuid(2)}));
}

TEST_F(HistoryCommandTest, AQRCodeFromTextIsWrittenCopiedAndNotCapturedAgain) {
    clipboard->start();
    scheduler->advance(ClipboardCoordinator::pollInterval);
    model->setSelectedItemID(ID::record(uuid(2)));
    model->openInspector(HistoryInspectorMode::qrCode());
    EXPECT_EQ(model->qrContent(), "text 2");
    ASSERT_TRUE(model->canGenerateQRCode());

    model->generateQRCodeFromSelection();

    EXPECT_EQ(model->qrErrorMessage(), std::nullopt);
    EXPECT_EQ(model->feedback(), HistoryFeedback::of(Case::qrCodeCreatedAndCopied));
    ASSERT_EQ(state->qrCodes().size(), 1u);
    const std::filesystem::path png = state->qrCodes()[0].imagePath;
    EXPECT_EQ(png.parent_path(), support / "QRCodes");
    ASSERT_FALSE(pasteboard->writes.empty());
    const auto& written = pasteboard->writes.back();
    ASSERT_EQ(written.items.size(), 1u);
    EXPECT_EQ(written.items[0].representations().at(0).data, FakePasteboard::bytes(readBytes(png)));

    scheduler->advance(1);
    settle();
    EXPECT_EQ(state->records().size(), 3u) << "the program's own write is not captured";
}

TEST_F(HistoryCommandTest, QRCodeFailuresAreToldUnderTheFormOrAsACodeMadeButNotCopied) {
    const ClipboardRecord image = testing::recordFixture(uuid(9), ClipboardKind::image, "图片", std::nullopt,
                                                         std::nullopt, std::string("/tmp/a.png"));
    struct Row {
        const char* name;
        std::optional<HistoryPanelItem> detached;
        std::function<void()> arrange;
        std::optional<std::string> error;
        std::optional<HistoryFeedback> feedback;
    };
    const Row rows[] = {
        {"image record", HistoryPanelItem::record(image), [] {},
         std::string(HistoryPanelViewModel::qrEmptyContentMessage), std::nullopt},
        {"the PNG cannot be written", std::nullopt, [this] { faults->failCall("writeAtomically", 1); },
         std::string(HistoryPanelViewModel::qrFailedMessage), std::nullopt},
        {"the PNG cannot be read back", std::nullopt, [this] { faults->failCall("openForReading", 1); }, std::nullopt,
         HistoryFeedback::of(Case::qrCodeCreated)},
        {"the clipboard refuses", std::nullopt, [this] { pasteboard->refusesWrites = true; }, std::nullopt,
         HistoryFeedback::of(Case::qrCodeCreated)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        state->raiseHistoryPresentationID();
        settle();
        if (row.detached) {
            model->selectDetached(*row.detached);
        }
        model->openInspector(HistoryInspectorMode::qrCode());
        model->setQRContent("内容");
        row.arrange();
        model->generateQRCodeFromSelection();
        EXPECT_EQ(model->qrErrorMessage(), row.error);
        EXPECT_EQ(model->feedback(), row.feedback);
    }
}

TEST_F(HistoryCommandTest, ATodoFromTheSelectionKeepsTheFormAndTheListOnFailure) {
    model->setSelectedItemID(ID::record(uuid(1)));
    model->openInspector(HistoryInspectorMode::todo());
    EXPECT_EQ(model->todoTitle(), "text 1");
    model->setHasDueDate(true);
    ASSERT_TRUE(model->dueDate());
    EXPECT_EQ(*model->dueDate(), Calendar("Asia/Shanghai").startOfDay(clock->now()));

    model->createTodoFromSelection();
    ASSERT_EQ(state->todos().size(), 1u);
    EXPECT_EQ(state->todos()[0].title, "text 1");
    EXPECT_EQ(state->todos()[0].dueDate, model->dueDate());
    EXPECT_EQ(model->feedback(), HistoryFeedback::of(Case::todoCreated));

    AppStateTestAccess::blockWrites(*state);
    model->createTodoFromSelection();
    EXPECT_EQ(state->todos().size(), 1u);
    EXPECT_EQ(model->feedback(), HistoryFeedback::of(Case::persistenceFailed));
    EXPECT_EQ(model->inspectorMode(), HistoryInspectorMode::todo());
}

TEST_F(HistoryCommandTest, ARepeatedBannerStillClearsFourSecondsAfterTheFirst) {
    model->showFeedback(HistoryFeedback::of(Case::todoCreated));
    scheduler->advance(1);
    model->showFeedback(HistoryFeedback::of(Case::todoCreated));
    scheduler->advance(2.999);
    EXPECT_TRUE(model->feedback());
    scheduler->advance(0.001);
    EXPECT_FALSE(model->feedback());

    model->showFeedback(HistoryFeedback::of(Case::todoCreated));
    scheduler->advance(1);
    model->showFeedback(HistoryFeedback::historyDeleted(2));
    scheduler->advance(3);
    EXPECT_EQ(model->feedback(), HistoryFeedback::historyDeleted(2)) << "another banner is not cleared early";
    scheduler->advance(1);
    EXPECT_FALSE(model->feedback());
}

TEST_F(HistoryCommandTest, TheDeleteDialogTakesItsKeysAndDeletesAfterTheStoreAnswers) {
    EXPECT_EQ(model->handleDeleteConfirmationKey(key(36)), std::nullopt) << "no dialog";
    model->requestDeleteConfirmation();
    ASSERT_TRUE(model->deleteConfirmation());
    EXPECT_EQ(model->deleteConfirmation()->scopeTitle(), "全部");

    EXPECT_EQ(model->handleDeleteConfirmationKey(key(36, HotKey::commandFlag)), false) << "Ctrl+Return";
    EXPECT_EQ(model->handleDeleteConfirmationKey(key(0)), true) << "a";
    ASSERT_TRUE(model->deleteConfirmation());
    EXPECT_EQ(model->handleDeleteConfirmationKey(key(48)), true);
    EXPECT_EQ(model->deleteConfirmation()->focusedChoice(), HistoryDeleteConfirmation::Choice::confirm);
    EXPECT_EQ(model->handleDeleteConfirmationKey(key(48, HotKey::shiftFlag)), true);
    EXPECT_EQ(model->deleteConfirmation()->focusedChoice(), HistoryDeleteConfirmation::Choice::cancel);
    EXPECT_EQ(model->handleDeleteConfirmationKey(key(124)), true);

    EXPECT_EQ(model->handleDeleteConfirmationKey(key(36)), true);
    EXPECT_FALSE(model->deleteConfirmation()) << "closed at once";
    EXPECT_FALSE(model->feedback());
    settle();
    EXPECT_EQ(model->feedback(), HistoryFeedback::historyDeleted(3));
    EXPECT_TRUE(state->records().empty());
    EXPECT_FALSE(model->selectedItemID());
}

TEST_F(HistoryCommandTest, WithNothingToDeleteRightKeepsCancelAndReturnCancels) {
    model->requestDeleteConfirmation();
    HistoryDeleteConfirmation counted = *model->deleteConfirmation();
    counted.setMatchingCount(0, counted.deletion());
    model->setDeleteConfirmation(counted);

    EXPECT_EQ(model->handleDeleteConfirmationKey(key(124)), true);
    EXPECT_EQ(model->deleteConfirmation()->focusedChoice(), HistoryDeleteConfirmation::Choice::cancel);
    EXPECT_EQ(model->handleDeleteConfirmationKey(key(36)), true);
    EXPECT_FALSE(model->deleteConfirmation());
    settle();
    EXPECT_EQ(state->records().size(), 3u);
}

class HistoryCountTest : public HistoryModelFixture {};

TEST_F(HistoryCountTest, TheToolbarCountFollowsTheFilter) {
    start(textRecords(15));
    ASSERT_TRUE(createFolder("一", {}));
    ASSERT_TRUE(createFolder("二", {}));
    for (int i = 0; i < 5; ++i) {
        TodoItem todo = TodoFactory::todo(textRecord(1, -1), "t", "最近待办", std::nullopt, std::nullopt,
                                          TodoPriority::normal, at(0), *uuids);
        todo.isCompleted = i < 2;
        ASSERT_TRUE(state->addTodo(todo));
    }
    for (int i = 0; i < 4; ++i) {
        (void)state->createQRCode(textRecord(1, -1), "code " + std::to_string(i));
    }
    settle();

    struct Row {
        HistoryFilter filter;
        const char* expected;
    };
    const Row rows[] = {
        {HistoryFilter::favorites, "2 个收藏夹 · 15 条"},
        {HistoryFilter::all, "15 条"},
        {HistoryFilter::todos, "3 项未完成"},
        {HistoryFilter::qrCodes, "4 个"},
    };
    for (const Row& row : rows) {
        model->setSelectedFilter(row.filter);
        EXPECT_EQ(model->itemCountText(), row.expected) << rawValue(row.filter);
    }
}

TEST_F(HistoryCountTest, FavouritesWithoutFoldersCountLikeTheOtherRecordFilters) {
    start(textRecords(15));
    model->setSelectedFilter(HistoryFilter::favorites);
    EXPECT_EQ(model->itemCountText(), "15 条");
}

} // namespace
} // namespace tavrilune::testing
