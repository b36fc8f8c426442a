#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/clipboard/ClipboardStore.h"
#include "tests/app/panels/history/HistoryTestSupport.h"

namespace tavrilune::testing {
namespace {

using ID = HistoryPanelItemID;

class HistorySelectionTest : public HistoryModelFixture {
protected:
    HistorySelectionTest() { start(textRecords(3)); }
};

TEST_F(HistorySelectionTest, ArrowsMoveWithinTheListAndADeletedCardGivesWayToTheFirst) {
    model->setSelectedItemID(std::nullopt);
    model->moveSelection(1);
    EXPECT_EQ(model->selectedItemID(), ID::record(uuid(2))) << "none + Right selects the second";
    model->moveSelection(1);
    model->moveSelection(1);
    EXPECT_EQ(model->selectedItemID(), ID::record(uuid(3))) << "Right at the end stays";

    ASSERT_TRUE(model->deleteSelectedItem());
    settle();
    EXPECT_EQ(model->selectedItemID(), ID::record(uuid(1)));
    EXPECT_EQ(model->feedback(), HistoryFeedback::of(HistoryFeedback::Case::recordDeleted));

    model->setSelectedItemID(ID::record(uuid(2)));
    const ClipboardRecord second = state->records()[1];
    const auto deleted = started(state->deleteRecord(second));
    settle();
    ASSERT_EQ(*deleted, true);
    EXPECT_EQ(model->selectedItemID(), ID::record(uuid(1))) << "deleted elsewhere";
}

TEST_F(HistorySelectionTest, ADetachedMemberStaysSelectedThroughRebuilds) {
    const HistoryPanelItem member = HistoryPanelItem::member(uuid(50), textRecord(2, -2));
    model->selectDetached(member);
    model->rebuildDisplayedRecords();
    model->ensureValidSelection();
    EXPECT_EQ(model->selectedItemID(), member.id());
    EXPECT_EQ(model->selectedRecord(), textRecord(2, -2));
    EXPECT_EQ(model->selectedKey().toStdString(), "member:" + uuid(50).uuidString() + ":" + uuid(2).uuidString());
}

TEST_F(HistorySelectionTest, ActivationPastesByKindOpensFoldersAndWaitsDuringMultiSelection) {
    const std::optional<ClipboardGroup> folder = createFolder("工作", {uuid(1)});
    ASSERT_TRUE(folder);
    TodoItem todo = TodoFactory::todo(textRecord(1, -1), std::string("标题"), "最近待办", std::nullopt, std::nullopt,
                                      TodoPriority::normal, at(0));
    todo.detail = "细节";
    const QRCodeRecord code{uuid(70), "hello", "/qr/70.png", std::nullopt, at(0)};

    struct Case {
        const char* name;
        HistoryPanelItem item;
        bool multiSelecting;
        int pastes;
        int derivedPastes;
        bool folderOpen;
    };
    const Case cases[] = {
        {"folder card", HistoryPanelItem::group(state->groups()[0]), false, 0, 0, true},
        {"member", HistoryPanelItem::member(folder->id, textRecord(1, -1)), false, 1, 0, false},
        {"todo", HistoryPanelItem::todo(todo), false, 0, 1, true},
        {"QR code", HistoryPanelItem::qrCode(code), false, 0, 1, true},
        {"record while multi-selecting", HistoryPanelItem::record(textRecord(2, -2)), true, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state->raiseHistoryPresentationID();
        settle();
        pasted.clear();
        derived.clear();
        model->openFolder(folder->id);
        settle();
        if (c.multiSelecting) {
            model->enterMultiSelect();
        }
        if (c.item.asGroup()) {
            model->folderGrid().close();
            clock->advance(1);
        }
        model->activate(c.item);
        settle();
        EXPECT_EQ(static_cast<int>(pasted.size()), c.pastes);
        EXPECT_EQ(static_cast<int>(derived.size()), c.derivedPastes);
        EXPECT_EQ(model->folderGrid().openFolderID().has_value(), c.folderOpen);
        EXPECT_EQ(model->isDismissingAfterPaste(), c.pastes + c.derivedPastes > 0);
        if (c.item.asQRCode() && derived.size() == 1) {
            EXPECT_EQ(derived[0].kind, ClipboardKind::image) << "the QR code pastes its picture";
            EXPECT_EQ(derived[0].imagePath, "/qr/70.png");
        }
    }
}

TEST_F(HistorySelectionTest, ATodoPastesItsTitleAndDetailAsText) {
    TodoItem todo = TodoFactory::todo(textRecord(1, -1), std::string("title"), "最近待办", std::nullopt, std::nullopt,
                                      TodoPriority::normal, at(0));
    todo.detail = "detail";
    model->activate(HistoryPanelItem::todo(todo));
    ASSERT_EQ(derived.size(), 1u);
    EXPECT_EQ(derived[0].text, "title\ndetail");
    EXPECT_EQ(derived[0].contentHash, "todo:" + todo.id.uuidString());
}

TEST_F(HistorySelectionTest, WithoutADerivedPasteTodosPasteThroughTheHistoryPaste) {
    model.reset();
    forwarding.reset();
    withDerivedPaste = false;
    start({});
    model->activate(HistoryPanelItem::qrCode(QRCodeRecord{uuid(70), "hello", "/qr/70.png", std::nullopt, at(0)}));
    EXPECT_EQ(pasted.size(), 1u);
}

TEST_F(HistorySelectionTest, OpeningAFolderIgnoresTheReopenGuardAndTogglingClosesIt) {
    const std::optional<ClipboardGroup> folder = createFolder("工作", {uuid(1)});
    ASSERT_TRUE(folder);
    model->openFolder(folder->id);
    settle();
    model->folderGrid().close();
    clock->advance(0.1);

    model->openFolder(folder->id);
    EXPECT_EQ(model->folderGrid().openFolderID(), folder->id);
    EXPECT_EQ(model->selectedItemID(), ID::group(folder->id));
    EXPECT_EQ(model->folderAnchorID(), ID::group(folder->id));

    model->openFolder(folder->id, ID::record(uuid(1)));
    EXPECT_EQ(model->selectedItemID(), ID::record(uuid(1)));
    EXPECT_EQ(model->folderAnchorID(), ID::record(uuid(1)));

    model->toggleFolder(folder->id);
    EXPECT_FALSE(model->folderGrid().openFolderID());
}

} // namespace
} // namespace tavrilune::testing
