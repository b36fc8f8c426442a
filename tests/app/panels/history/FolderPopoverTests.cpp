#include <QQmlProperty>
#include <QQuickItem>
#include <gtest/gtest.h>

#include "app/panels/design/PanelDesign.h"
#include "app/panels/history/HistoryKeyCodes.h"
#include "core/history/ClipboardGroupColors.h"
#include "tests/app/panels/history/FolderPopoverTestSupport.h"

namespace tavrilune {
namespace {

using testing::key;
using testing::started;
using testing::textRecords;

class FolderPopoverTest : public testing::HistoryViewFixture {
protected:
    void SetUp() override { start(textRecords(16)); }

    // Opens the folder from its card and lets its members load.
    void open(const ClipboardGroup& folder) {
        model->openFolder(folder.id);
        settle();
    }

    static QSizeF boxSize(QQuickItem& root) {
        QQuickItem* box = child(root, "contentBox");
        return box ? box->size() : QSizeF();
    }
};

TEST_F(FolderPopoverTest, TheBoxFollowsTheMemberCount) {
    struct Case {
        int members;
        double width;
        int rows;
        bool scrolls;
    };
    for (const Case& c : std::vector<Case>{
             {0, 372, 1, false}, {2, 372, 1, false}, {4, 488, 1, false}, {6, 604, 2, false}, {16, 604, 3, true}}) {
        SCOPED_TRACE(c.members);
        const ClipboardGroup folder = folderOf(c.members, "项目" + std::to_string(c.members));
        open(folder);
        QQuickItem* frame = showPopover(summaryOf(folder.id));
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->implicitWidth(), c.width);
        EXPECT_EQ(popover->rows(), c.rows);
        EXPECT_EQ(boxSize(*frame), QSizeF(c.width - 24, c.rows * 112 + (c.rows - 1) * 8 + 8));
        EXPECT_EQ(child(*frame, "emptyState")->isVisible(), c.members == 0);
        QQuickItem* grid = child(*frame, "memberGrid");
        EXPECT_EQ(grid->isVisible(), c.members > 0);
        EXPECT_EQ(QQmlProperty::read(grid, "count").toInt(), c.members);
        EXPECT_EQ(QQmlProperty::read(grid, "contentHeight").toDouble() > grid->height(), c.scrolls);
        EXPECT_EQ(child(*frame, "memberScrollBar")->isVisible(), c.scrolls);
    }
}

TEST_F(FolderPopoverTest, BeforeTheMembersArriveTheSummarysCountSizesTheBox) {
    const ClipboardGroup folder = folderOf(3, "项目");
    ClipboardGroupSummary summary = summaryOf(folder.id);
    summary.memberCount = 12;
    model->openFolder(folder.id);
    QQuickItem* frame = showPopover(summary);
    EXPECT_EQ(popover->columns(), 5);
    EXPECT_EQ(popover->rows(), 3);
    EXPECT_EQ(frame->implicitWidth(), 604);
    EXPECT_TRUE(child(*frame, "loadingSpinner")->isVisible());

    settle();
    EXPECT_EQ(popover->columns(), 3);
    EXPECT_EQ(popover->rows(), 1);
    EXPECT_EQ(frame->implicitWidth(), 372);
    EXPECT_FALSE(child(*frame, "loadingSpinner")->isVisible());
    EXPECT_EQ(items(*frame, "memberTile").size(), 3);
}

TEST_F(FolderPopoverTest, TheCollectToggleCollectsAndLeavesThePopoverOpen) {
    const ClipboardGroup folder = folderOf(2, "项目");
    open(folder);
    QQuickItem* frame = showPopover(summaryOf(folder.id));
    QQuickItem* toggle = child(*frame, "collectButton");
    EXPECT_EQ(toggle->property("symbol").toString(), "tray.and.arrow.down");
    EXPECT_EQ(toggle->property("helpText").toString(), "开始收集：之后复制的内容自动放进来");

    popover->toggleCollecting();
    EXPECT_EQ(state->collectingGroupID(), folder.id);
    EXPECT_EQ(model->folderGrid().openFolderID(), folder.id);
    toggle = child(*frame, "collectButton");
    EXPECT_EQ(toggle->property("symbol").toString(), "stop.circle.fill");
    EXPECT_EQ(toggle->property("helpText").toString(), "停止收集");
    const QColor tint = PanelDesign::toQColor(ClipboardGroupColors::color(folder.colorIndex));
    EXPECT_EQ(toggle->findChild<QQuickItem*>("headerSymbol")->property("color").value<QColor>(), tint);
}

TEST_F(FolderPopoverTest, EditClosesAndHandsOverTheFolderAsStoredNow) {
    const ClipboardGroup folder = folderOf(2, "项目");
    open(folder);
    QQuickItem* frame = showPopover(summaryOf(folder.id));
    (void)started(state->updateGroup(folder.id, std::string("新名字"), std::nullopt));
    settle();
    EXPECT_EQ(child(*frame, "folderName")->property("text").toString(), "新名字") << "a rename shows at once";

    popover->edit();
    EXPECT_FALSE(model->folderGrid().openFolderID());
    ASSERT_TRUE(model->inspectorMode());
    EXPECT_EQ(*model->inspectorMode(), HistoryInspectorMode::editGroup(folder.id));
    EXPECT_EQ(model->groupDraftName(), "新名字");
}

TEST_F(FolderPopoverTest, AFolderGoneFromTheStoreShowsTheSummarysName) {
    const ClipboardGroup folder = folderOf(2, "项目");
    open(folder);
    QQuickItem* frame = showPopover(summaryOf(folder.id));
    (void)started(state->deleteGroup(folder.id));
    settle();
    EXPECT_EQ(child(*frame, "folderName")->property("text").toString(), "项目");
    EXPECT_FALSE(model->folderGrid().openFolderID()) << "then the grid closes itself";
}

TEST_F(FolderPopoverTest, ADoubleTapClosesFirstThenPastesTheMemberOfTheOpenFolder) {
    const ClipboardGroup folder = folderOf(3, "项目");
    open(folder);
    showPopover(summaryOf(folder.id));
    std::optional<Uuid> openWhenPasted;
    model->folderGrid().onPaste = [&](const Uuid& folderID, const ClipboardRecord& record) {
        openWhenPasted = model->folderGrid().openFolderID();
        pasted.push_back(record);
        EXPECT_EQ(folderID, folder.id);
    };
    const Uuid second = model->folderGrid().members()[1].id;
    popover->doubleTap(1);
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(pasted[0].id, second);
    EXPECT_FALSE(openWhenPasted) << "closed before the paste";

    pasted.clear();
    popover->doubleTap(0);
    EXPECT_TRUE(pasted.empty()) << "no folder is open any more";
}

TEST_F(FolderPopoverTest, ATilesMenuIsTheMembersMenuAndSelectionFollowsPresses) {
    const ClipboardGroup folder = folderOf(3, "项目");
    open(folder);
    QQuickItem* frame = showPopover(summaryOf(folder.id));
    const QList<QQuickItem*> surfaces = items(*frame, "tileSurface");
    ASSERT_EQ(surfaces.size(), 3);
    const QString key = surfaces[2]->property("menuKey").toString();
    std::vector<std::string> titles;
    for (const HistoryMenuEntry& entry : popover->contextMenuItems(key)) {
        titles.push_back(entry.title);
    }
    EXPECT_NE(std::find(titles.begin(), titles.end(), "移出「项目」"), titles.end());
    EXPECT_TRUE(popover->contextMenuItems("member:unknown").empty());

    popover->select(2);
    EXPECT_EQ(popover->selectedKey(), key);
    EXPECT_EQ(items(*frame, "memberTile")[2]->property("isSelected").toBool(), true);
    EXPECT_EQ(surfaces[2]->property("clickID").toString(),
              QString::fromStdString(model->folderGrid().members()[2].id.uuidString()));
}

TEST_F(FolderPopoverTest, MovingTheSelectionPastTheThirdRowScrollsItIntoView) {
    const ClipboardGroup folder = folderOf(16, "项目");
    open(folder);
    QQuickItem* frame = showPopover(summaryOf(folder.id));
    QQuickItem* grid = child(*frame, "memberGrid");
    EXPECT_EQ(QQmlProperty::read(grid, "contentY").toDouble(), 0);
    for (int row = 0; row < 3; ++row) {
        EXPECT_TRUE(popover->handleKey(key(HistoryKeyCodes::down)));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(popover->selectedKey(),
              itemKey(HistoryPanelItemID::member(folder.id, model->folderGrid().members()[15].id)));
    EXPECT_GT(QQmlProperty::read(grid, "contentY").toDouble(), 0);
    EXPECT_FALSE(popover->handleKey(key(0x31))) << "a key the grid leaves alone is not used";
}

} // namespace
} // namespace tavrilune
