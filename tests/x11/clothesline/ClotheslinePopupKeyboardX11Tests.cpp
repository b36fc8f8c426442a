// The clothesline's folder popover closed by Escape in a real drawer, over another
// program's window: the keyboard comes back to the drawer's search field, not to that
// program.

#include <xcb/xcb.h>

#include <utility>

#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include "app/panels/history/FolderGridPopoverModel.h"
#include "app/panels/history/FolderPopoverWindow.h"
#include "tests/x11/QuickItems.h"
#include "tests/x11/ScreenGrabTestSupport.h"
#include "tests/x11/X11Application.h"
#include "tests/x11/X11Windows.h"
#include "tests/x11/Xdotool.h"
#include "tests/x11/clothesline/ClotheslineDrawerSupport.h"

namespace tavrilune::testing {
namespace {

using x11::globalRect;
using x11::itemNamed;
using x11::keyboardWindow;
using x11::processUntil;

// How the user opens the folder's popover.
enum class Opening { returnOnTheSelectedCard, clicksOnAButtonATabAndTheCard };

class ClotheslinePopupKeyboardX11Test : public ClotheslineDrawerX11Fixture,
                                        public ::testing::WithParamInterface<Opening> {
protected:
    // A click on the item once it stands still: the capsule widens under the pointer.
    void click(QQuickItem& root, const char* name) {
        const std::optional<QRect> rect = x11::restingRect(root, QString::fromLatin1(name));
        ASSERT_TRUE(rect) << name;
        clickAt(rect->center());
    }

    // The favourites list's only card, the folder.
    QQuickItem* folderSlot() {
        QQuickItem* list = itemNamed(*content, QStringLiteral("railList"));
        QQuickItem* slot = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, slot), Q_ARG(int, 0));
        return slot;
    }
};

TEST_P(ClotheslinePopupKeyboardX11Test, EscapeOnTheFolderPopoverGivesTheKeyboardBackToTheSearchField) {
    const PatternWindowProcess other =
        startPatternWindow({"--geometry", "1920x1080+0+0", "--color", "406080", "--title", "其他程序"});
    const std::vector<ClipboardRecord> records = textRecords(6);
    showFirstPage(records);
    ASSERT_TRUE(createFolder("设计稿", idsOf(records)));
    // The user was working in the other program.
    clickAt(960, 200);
    ASSERT_TRUE(processUntil([&] { return keyboardWindow() == other.window; }));
    makeDrawer();
    show(ClotheslinePanelContent::make(engine, dependencies(), clotheslineCallbacks(), drop()));
    state->raiseHistoryPresentationID();
    const auto drawerWindow = static_cast<xcb_window_t>(window()->winId());
    ASSERT_TRUE(processUntil([&] {
        settle();
        return keyboardWindow() == drawerWindow && panel->model()->isSearchFocused();
    })) << "the drawer never took the keyboard";

    if (GetParam() == Opening::returnOnTheSelectedCard) {
        panel->model()->setSelectedFilter(HistoryFilter::favorites);
        ASSERT_TRUE(processUntil([&] {
            settle();
            const std::optional<HistoryPanelItem> selected = panel->model()->selectedItem();
            return selected && selected->asGroup() != nullptr;
        }));
        xdotool({"key", "Return"});
    } else {
        // The capsule shows its buttons while the pointer rests on it.
        const QPoint field = globalRect(*itemNamed(*content, QStringLiteral("searchField"))).center();
        xdotool({"mousemove", QString::number(field.x()), QString::number(field.y())});
        ASSERT_TRUE(processUntil([&] {
            const QQuickItem* toolbar = itemNamed(*content, QStringLiteral("toolbar"));
            return panel->isToolbarExpanded() && toolbar->width() == toolbar->implicitWidth();
        })) << "the capsule never widened";
        click(*content, "newestButton");
        click(*content, "filter-1");
        ASSERT_TRUE(processUntil([&] {
            settle();
            const QQuickItem* slot = folderSlot();
            return panel->model()->selectedFilter() == HistoryFilter::favorites && slot != nullptr &&
                   slot->property("isFolder").toBool();
        }));
        clock->advance(1);
        click(*folderSlot(), "cardSurface");
    }
    ASSERT_TRUE(processUntil([&] {
        settle();
        const FolderPopoverWindow* popover = panel->folderPopover();
        return popover && popover->isExposed() && keyboardWindow() == static_cast<xcb_window_t>(popover->winId());
    })) << "the popover never took the keyboard";
    clock->advance(1);

    xdotool({"key", "Escape"});
    ASSERT_TRUE(processUntil([&] { return !panel->folderPopover()->isVisible(); }));
    ASSERT_TRUE(processUntil([&] { return keyboardWindow() == drawerWindow; }))
        << "the keyboard went to window 0x" << std::hex << keyboardWindow();
    xdotool({"type", "zq"});
    EXPECT_TRUE(processUntil([&] { return panel->model()->searchText() == "zq"; }))
        << "the search field holds \"" << panel->model()->searchText() << "\"";
    xdotool({"key", "Escape"});
    ASSERT_TRUE(processUntil([&] {
        settle();
        return panel->model()->searchText().empty();
    }));
    xdotool({"key", "Escape"});
    EXPECT_TRUE(processUntil([&] { return closes == 1; })) << "the second Escape never closed the drawer";
    for (const QString& line : other.process->lines()) {
        EXPECT_FALSE(line.startsWith(QStringLiteral("key "))) << "the other program got " << line.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(EitherWay, ClotheslinePopupKeyboardX11Test,
                         ::testing::Values(Opening::returnOnTheSelectedCard, Opening::clicksOnAButtonATabAndTheCard));

} // namespace
} // namespace tavrilune::testing
