#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <gtest/gtest.h>

#include "app/panels/history/FolderPopoverWindow.h"
#include "app/panels/history/HistoryKeyCodes.h"
#include "app/platform/fake/FakePanelWindowSystem.h"
#include "tests/app/panels/framework/PanelTestSupport.h"
#include "tests/app/panels/history/FolderPopoverTestSupport.h"

namespace tavrilune {
namespace {

using testing::key;
using testing::textRecords;

TEST(FolderPopoverPlacementTest, CentresOnTheCardOnTheArrowsSideInsideTheVisibleFrame) {
    const QRectF visible(0, 0, 1440, 875);
    const QSizeF size(604, 428);
    struct Case {
        const char* name;
        QRectF card;
        FolderPopoverArrowEdge edge;
        QRectF frame;
        double arrowX;
    };
    const std::vector<Case> cases{
        {"above a card of a bottom drawer",
         {600, 700, 176, 176},
         FolderPopoverArrowEdge::top,
         {386, 272, 604, 428},
         302},
        {"below a card of a top drawer",
         {600, 60, 176, 176},
         FolderPopoverArrowEdge::bottom,
         {386, 236, 604, 428},
         302},
        {"pushed in at the left edge", {20, 700, 176, 176}, FolderPopoverArrowEdge::top, {0, 272, 604, 428}, 108},
        {"pushed in at the right edge, the arrow kept off the corner",
         {1430, 700, 10, 176},
         FolderPopoverArrowEdge::top,
         {836, 272, 604, 428},
         586},
        {"pushed down where the top ends", {600, 200, 176, 176}, FolderPopoverArrowEdge::top, {386, 0, 604, 428}, 302},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FolderPopoverPlacement placement = folderPopoverPlacement(c.card, size, c.edge, visible);
        EXPECT_EQ(placement.frame, c.frame);
        EXPECT_EQ(placement.arrowX, c.arrowX);
    }

    // Clear of the drawer 245 high whose header lies between the card and the popover:
    // above its top edge, the arrow still over the card's middle; below a top drawer
    // likewise.
    const QRectF bottomDrawer(0, 630, 1440, 245);
    const FolderPopoverPlacement above =
        folderPopoverPlacement({600, 687, 176, 176}, size, FolderPopoverArrowEdge::top, visible, bottomDrawer);
    EXPECT_EQ(above.frame, QRectF(386, 630 - 428, 604, 428));
    EXPECT_EQ(above.arrowX, 302);
    const FolderPopoverPlacement below = folderPopoverPlacement(
        {600, 57, 176, 176}, size, FolderPopoverArrowEdge::bottom, visible, QRectF(0, 0, 1440, 245));
    EXPECT_EQ(below.frame, QRectF(386, 245, 604, 428));
}

// The popover of a folder opened from a card near the bottom of an offscreen panel
// window, with presses and activation on a fake window system.
class FolderPopoverWindowTest : public testing::HistoryViewFixture {
protected:
    void SetUp() override {
        start(textRecords(6));
        folder = folderOf(6, "项目");
        parent.setGeometry(QRect(0, 400, 800, 200));
        parent.show();
        window = std::make_unique<FolderPopoverWindow>(engine, model->folderGrid(), *state,
                                                       FolderPopoverWindow::Services{windowSystem, desktopFake, clock});
        model->openFolder(folder.id);
        settle();
    }

    void present() {
        window->present(&parent, card, FolderPopoverArrowEdge::top);
        QCoreApplication::processEvents();
    }

    // A press at a point of the window system; the fake desktop takes its pixels as
    // desktop points, whose y grows upward from the bottom of the screen.
    void pressAt(QPoint windowSystemPoint) {
        const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
        windowSystem->press(PanelWindowSystem::PixelPoint{windowSystemPoint.x(), screenHeight - windowSystemPoint.y()});
    }

    ClipboardGroup folder;
    QWindow parent;
    const QRectF card{300, 420, 176, 176};
    std::shared_ptr<FakePanelWindowSystem> windowSystem = std::make_shared<FakePanelWindowSystem>();
    std::shared_ptr<test::FakePanelDesktop> desktopFake = std::make_shared<test::FakePanelDesktop>();
    std::unique_ptr<FolderPopoverWindow> window;
};

TEST_F(FolderPopoverWindowTest, OpensAboveTheCardAsAWindowOfItsOwnThatTakesTheKeyboard) {
    present();
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->transientParent(), &parent);
    EXPECT_EQ(window->type(), Qt::Tool) << "never a popup";
    EXPECT_EQ(window->geometry(), QRect(86, 420 - 304, 604, 304)) << "6 members: 604 wide, two rows";
    EXPECT_EQ(window->arrowX(), 302);
    EXPECT_EQ(windowSystem->activations, std::vector<PanelWindowSystem::NativeWindow>{window->winId()});
}

TEST_F(FolderPopoverWindowTest, APressOutsideClosesTheGridAndOneInsideOrRightAfterOpeningDoesNot) {
    present();
    pressAt({10, 10});
    EXPECT_TRUE(model->folderGrid().openFolderID()) << "the click that opened it";

    clock->advance(FolderPopoverWindow::ignoredPressSeconds);
    pressAt(window->geometry().center());
    EXPECT_TRUE(model->folderGrid().openFolderID());

    pressAt({10, 10});
    EXPECT_FALSE(model->folderGrid().openFolderID());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(windowSystem->watcherCount(), 0u) << "presses are watched only while it shows";
}

TEST_F(FolderPopoverWindowTest, OurOwnMenuIsNoOutsidePress) {
    present();
    clock->advance(1);
    QMenu menu;
    menu.addAction(QStringLiteral("移出「项目」"));
    menu.popup(QPoint(700, 50));
    QCoreApplication::processEvents();
    pressAt(QPoint(710, 60));
    EXPECT_TRUE(model->folderGrid().openFolderID());
    menu.close();
    QCoreApplication::processEvents();
    pressAt(QPoint(10, 10));
    EXPECT_FALSE(model->folderGrid().openFolderID());
}

TEST_F(FolderPopoverWindowTest, ItShowsOnlyWhileTheGridHangsFromItsCard) {
    present();
    EXPECT_TRUE(window->popoverModel()->handleKey(key(HistoryKeyCodes::escape)));
    EXPECT_FALSE(window->isVisible());

    model->openFolder(folder.id);
    settle();
    present();
    ASSERT_TRUE(window->isVisible());
    model->openFolder(folder.id, HistoryPanelItemID::record(testing::uuid(2)));
    EXPECT_FALSE(window->isVisible()) << "the grid moved to another card";
}

TEST_F(FolderPopoverWindowTest, NothingShowsWithoutAnOpenFolder) {
    model->folderGrid().close();
    present();
    EXPECT_FALSE(window->isVisible());
}

} // namespace
} // namespace tavrilune
