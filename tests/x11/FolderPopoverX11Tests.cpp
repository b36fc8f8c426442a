#include <QApplication>
#include <QMenu>
#include <QQmlProperty>
#include <QQuickItem>
#include <QScreen>
#include <gtest/gtest.h>

#include "app/panels/history/FolderGridPopoverModel.h"
#include "app/panels/history/FolderPopoverWindow.h"
#include "tests/support/TestRenders.h"
#include "tests/x11/DeliveredEvents.h"
#include "tests/x11/QuickItems.h"
#include "tests/x11/X11Application.h"
#include "tests/x11/X11Windows.h"
#include "tests/x11/Xdotool.h"
#include "tests/x11/history/HistoryDrawerSupport.h"

namespace tavrilune {
namespace {

using x11::globalRect;
using x11::processUntil;

using testing::clickAt;
using testing::xdotool;

void pressKey(const char* key) { xdotool({"key", QString::fromLatin1(key)}); }

// A folder of 16 records in the drawer, shown on the favourites list.
class FolderPopoverX11Test : public testing::HistoryDrawerX11Fixture {
protected:
    void SetUp() override {
        buildDrawer(16);
        drawer->show(std::nullopt, false);
        ASSERT_TRUE(processUntil([&] { return drawer->window().qtWindow()->isExposed(); }));
        panel->model()->setSelectedFilter(HistoryFilter::favorites);
        ASSERT_TRUE(processUntil([&] {
            settle();
            return folderCardShown();
        }));
    }

    FolderPopoverWindow* popover() { return panel->folderPopover(); }
    bool popoverShown() { return popover() && popover()->isVisible() && popover()->isExposed(); }

    // A click on the folder's card after the reopen guard has passed; the popover comes.
    void openFromCard() {
        clock->advance(1);
        clickAt(folderCard().center());
        ASSERT_TRUE(processUntil([&] {
            settle();
            return popoverShown() && popover()->popoverModel()->isLoaded();
        }));
        // Presses from here on are no longer the one that opened it.
        clock->advance(1);
    }
};

TEST_F(FolderPopoverX11Test, OpensAboveTheCardAsItsOwnWindowAndTheKeysMoveAndPaste) {
    openFromCard();
    const QRect frame = popover()->frameGeometry();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_NE(popover()->winId(), drawer->window().qtWindow()->winId());
    EXPECT_LE(frame.bottom(), folderCard().top()) << "above the card";
    EXPECT_TRUE(screen.contains(frame)) << "fully on screen";
    EXPECT_EQ(frame.width(), 604);

    ASSERT_TRUE(processUntil([&] { return popover()->isActive(); })) << "it takes the keyboard";
    testing::keepRender(popover()->grabWindow(), QStringLiteral("history-folderPopover-x11"));
    for (int row = 0; row < 3; ++row) {
        pressKey("Down");
    }
    QQuickItem* grid = x11::itemNamed(*popover()->frameItem(), QStringLiteral("memberGrid"));
    ASSERT_TRUE(processUntil([&] { return QQmlProperty::read(grid, "contentY").toDouble() > 0; }))
        << "the fourth row scrolled into view";
    const Uuid sixteenth = panel->model()->folderGrid().members().at(15).id;
    pressKey("Return");
    ASSERT_TRUE(processUntil([&] { return !pasted.empty(); }));
    EXPECT_EQ(pasted.back().id, sixteenth);
    EXPECT_TRUE(processUntil([&] { return !popover()->isVisible(); }));

    openFromCard();
    ASSERT_TRUE(processUntil([&] { return popover()->isActive(); }));
    pressKey("Escape");
    EXPECT_TRUE(processUntil([&] { return !popover()->isVisible(); }));
    EXPECT_FALSE(panel->model()->folderGrid().openFolderID());
}

TEST_F(FolderPopoverX11Test, AnOutsideClickClosesItAndStillLandsAndTheSameCardDoesNotReopen) {
    x11::WindowBeneath beneath(QRect(10, 10, 120, 80));
    ASSERT_TRUE(processUntil([&] { return beneath.isExposed(); }));

    openFromCard();
    clickAt(QPoint(70, 50));
    EXPECT_TRUE(processUntil([&] { return !popover()->isVisible(); }));
    EXPECT_TRUE(processUntil([&] { return beneath.presses == 1; })) << "the press still reached its window";

    openFromCard();
    x11::DeliveredEvents releases(drawer->window().qtWindow(), QEvent::MouseButtonRelease);
    clickAt(folderCard().center());
    EXPECT_TRUE(processUntil([&] { return !popover()->isVisible(); }));
    // The card takes its click on the release.
    ASSERT_TRUE(processUntil([&] { return releases.count == 1; })) << "the click never reached the card";
    settle();
    EXPECT_FALSE(popover()->isVisible()) << "the click that closed it opens nothing";
    EXPECT_FALSE(panel->model()->folderGrid().openFolderID());
}

TEST_F(FolderPopoverX11Test, ATilesMenuOpensAtThePointerAndRemovingAMemberKeepsThePopover) {
    openFromCard();
    QQuickItem* tile = x11::itemNamed(*popover()->frameItem(), QStringLiteral("tileSurface"));
    ASSERT_NE(tile, nullptr);
    const QPoint at = globalRect(*tile).center();
    clickAt(at, 3);
    QMenu* menu = nullptr;
    ASSERT_TRUE(processUntil([&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu != nullptr && menu->isVisible();
    }));
    EXPECT_LE((menu->geometry().topLeft() - at).manhattanLength(), 4) << "at the pointer";
    QAction* remove = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text() == QStringLiteral("移出「设计稿」")) {
            remove = action;
        }
    }
    ASSERT_NE(remove, nullptr);
    clickAt(menu->mapToGlobal(menu->actionGeometry(remove).center()));
    ASSERT_TRUE(processUntil([&] {
        settle();
        return popover()->popoverModel() && popover()->popoverModel()->memberCount() == 15;
    }));
    // Once the menu has gone, the popover holds the keyboard again: nothing takes it away.
    EXPECT_TRUE(processUntil([&] { return QApplication::activePopupWidget() == nullptr && popover()->isActive(); }))
        << "the popover lost the keyboard";
    EXPECT_TRUE(popover()->isVisible()) << "picking the entry is no outside press";
    EXPECT_TRUE(panel->model()->folderGrid().openFolderID());
}

} // namespace
} // namespace tavrilune
