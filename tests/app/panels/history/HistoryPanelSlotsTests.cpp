#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include "app/panels/history/FolderGridPopoverModel.h"
#include "app/panels/history/FolderPopoverWindow.h"
#include "app/panels/history/HistoryDeleteDialogModel.h"
#include "tests/app/panels/history/HistoryPanelViewTestSupport.h"

namespace tavrilune {
namespace {

// What the card panel puts in its slots: the forms in the inspector column, the delete
// dialog over everything, the folder popover at the open folder's card.
class HistoryPanelSlotsTest : public testing::HistoryPanelViewFixture {
protected:
    void SetUp() override { showPanel(testing::mixedRecords()); }

    // Lets the views react, and the ones a slot let go of leave for good.
    static void flush() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(HistoryPanelSlotsTest, TheColumnHoldsTheFolderEditorOrTheConvertForms) {
    shownModel().openInspector(HistoryInspectorMode::todo());
    settle();
    ASSERT_NE(item("inspectorPanel"), nullptr);

    shownModel().beginNewGroup({});
    settle();
    flush();
    QQuickItem* editor = item("folderEditor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->height(), 245 - 45) << "the editor takes the column's whole height";
    EXPECT_EQ(item("inspectorColumn")->width(), 380);
}

TEST_F(HistoryPanelSlotsTest, TheDialogLiesOverThePanelWhileTheConfirmationIsThere) {
    shownModel().setSelectedFilter(HistoryFilter::image);
    settle();
    shownModel().requestDeleteConfirmation();
    settle();
    QQuickItem* dialog = item("deleteDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(test::item(*dialog, "dialogTitle")->property("text").toString(), "删除全部图片记录？");
    EXPECT_EQ(test::rectOf(*item("deleteDialogSlot")), QRectF(0, 0, 1920, 245)) << "over everything";

    shownModel().setDeleteConfirmation(std::nullopt);
    flush();
    EXPECT_FALSE(item("deleteDialogSlot")->property("active").toBool()) << "gone at once without motion";
}

TEST_F(HistoryPanelSlotsTest, AnOpenFolderHangsItsPopoverFromItsCardAndTheGridClosingTakesItDown) {
    shownModel().setSelectedFilter(HistoryFilter::favorites);
    settle();
    const auto created = testing::started(state->createGroup("设计稿", 0, {testing::uuid(1), testing::uuid(2)}, false));
    settle();
    ASSERT_TRUE(created->value_or(std::nullopt));
    const ClipboardGroup folder = *created->value_or(std::nullopt);
    shownModel().openFolder(folder.id);
    settle();
    QCoreApplication::processEvents();
    FolderPopoverWindow* popover = controller->folderPopover();
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(popover->isVisible());
    EXPECT_EQ(popover->transientParent(), &window);
    EXPECT_EQ(popover->popoverModel()->name(), "设计稿");
    EXPECT_TRUE(popover->popoverModel()->isLoaded());

    shownModel().folderGrid().close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(popover->isVisible());
}

} // namespace
} // namespace tavrilune
