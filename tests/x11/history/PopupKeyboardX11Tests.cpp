// Where the keyboard goes when something the card panel opened over itself closes: a
// real drawer along the bottom of the private X server's screen, another program's
// window behind it, and the window manager choosing the next holder of the keyboard.

#include <xcb/xcb.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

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
#include "tests/x11/history/HistoryDrawerSupport.h"

namespace tavrilune {
namespace {

using testing::clickAt;
using testing::xdotool;
using x11::globalRect;
using x11::itemNamed;
using x11::keyboardWindow;
using x11::processUntil;

// The popups the drawer opens over itself, and how each opens and closes.
enum class Popup {
    folderByEscape,
    folderByClickInTheDrawer,
    // Opened with the mouse after clicks on a toolbar button and a tab.
    folderClickedOpenByEscape,
    monthPageByEscape,
    monthPageByADay,
    deleteDialogByEscape,
    // The new-folder form of Ctrl+G, and a folder opened from the keyboard after it.
    newFolderFormByReturn,
    newFolderFormByEscape,
    folderAfterNewFolderForm
};

// The drawer shown the way the history key shows it, above another program's window
// that reports every key it gets.
class PopupKeyboardX11Test : public testing::HistoryDrawerX11Fixture, public ::testing::WithParamInterface<Popup> {
protected:
    void SetUp() override {
        other =
            testing::startPatternWindow({"--geometry", "1920x1080+0+0", "--color", "406080", "--title", "其他程序"});
        buildDrawer(8);
    }

    xcb_window_t drawerWindow() { return static_cast<xcb_window_t>(window().winId()); }

    // As the history key shows it over the program in use: a new presentation, the drawer up with the keyboard
    // in its search field.
    void showDrawer() {
        // The user was working in the other program.
        clickAt(960, 200);
        ASSERT_TRUE(processUntil([&] { return keyboardWindow() == other.window; }));
        state->raiseHistoryPresentationID();
        drawer->show(std::nullopt, false);
        ASSERT_TRUE(processUntil([&] { return window().isExposed(); }));
        ASSERT_TRUE(processUntil([&] {
            settle();
            return keyboardWindow() == drawerWindow() && model().isSearchFocused();
        })) << "the drawer never took the keyboard";
    }

    void press(const char* key) { xdotool({"key", QString::fromLatin1(key)}); }

    // A click on the item once it stands still: the form slides in.
    void click(const char* name) {
        const std::optional<QRect> rect = x11::restingRect(*content, QString::fromLatin1(name));
        ASSERT_TRUE(rect) << name;
        clickAt(rect->center());
    }

    // The favourites list with the folder's card selected; Return opens its popover.
    void openFolderByKeyboard() {
        model().setSelectedFilter(HistoryFilter::favorites);
        ASSERT_TRUE(processUntil([&] {
            settle();
            const std::optional<HistoryPanelItem> selected = model().selectedItem();
            return selected && selected->asGroup() != nullptr;
        }));
        holder = window().activeFocusItem();
        press("Return");
        waitForPopover();
    }

    void waitForPopover() {
        ASSERT_TRUE(processUntil([&] {
            settle();
            FolderPopoverWindow* popover = panel->folderPopover();
            return popover && popover->isExposed() && popover->popoverModel()->isLoaded() &&
                   keyboardWindow() == static_cast<xcb_window_t>(popover->winId());
        })) << "the popover never took the keyboard";
        // Presses from here on are no longer the one that opened it.
        clock->advance(1);
    }

    // As a user reaches it with the mouse: a toolbar button that opens nothing, the
    // favourites tab, the folder's card.
    void openFolderByMouse() {
        click("newestButton");
        click("filter-1");
        ASSERT_TRUE(processUntil([&] {
            settle();
            return model().selectedFilter() == HistoryFilter::favorites && folderCardShown();
        }));
        holder = window().activeFocusItem();
        clock->advance(1);
        clickAt(folderCard().center());
        waitForPopover();
    }

    // Ctrl+N's todo form with a due date; a click on the day opens the month page.
    void openMonthPage() {
        press("ctrl+n");
        // The form has slid in.
        ASSERT_TRUE(processUntil([&] {
            const QQuickItem* column = itemNamed(*content, "inspectorColumn");
            const QQuickItem* row = itemNamed(*content, "contentRow");
            return itemNamed(*content, "dueDateCheckBox") != nullptr && column->opacity() >= 1 &&
                   column->x() == row->width() - column->width();
        }));
        ASSERT_TRUE(processUntil([&] { return window().activeFocusItem() != nullptr; }));
        click("dueDateCheckBox");
        ASSERT_TRUE(processUntil([&] {
            const QQuickItem* day = itemNamed(*content, "dueDateButton");
            return day != nullptr && day->isVisible();
        }));
        holder = window().activeFocusItem();
        click("dueDateButton");
        ASSERT_TRUE(processUntil([&] {
            auto* page = content->findChild<QWindow*>(QStringLiteral("dueDateCalendarWindow"));
            return page != nullptr && page->isExposed() && keyboardWindow() == static_cast<xcb_window_t>(page->winId());
        })) << "the month page never took the keyboard";
    }

    void openDeleteDialog() {
        holder = window().activeFocusItem();
        click("deleteButton");
        ASSERT_TRUE(processUntil([&] { return model().deleteConfirmation().has_value(); }));
    }

    // Ctrl+G on the second card; the form's name takes the keyboard.
    void openNewFolderForm() {
        holder = itemNamed(*content, QStringLiteral("searchInput"));
        press("Right");
        press("ctrl+g");
        ASSERT_TRUE(processUntil([&] {
            const QQuickItem* editor = itemNamed(*content, QStringLiteral("folderEditor"));
            const QQuickItem* focus = window().activeFocusItem();
            return editor != nullptr && focus != nullptr && editor->isAncestorOf(focus);
        })) << "the form's name never took the keyboard";
    }

    bool popupsGone() {
        auto* page = content->findChild<QWindow*>(QStringLiteral("dueDateCalendarWindow"));
        FolderPopoverWindow* popover = panel->folderPopover();
        return !(popover && popover->isVisible()) && !(page && page->isVisible()) && !model().deleteConfirmation();
    }

    std::vector<QString> keysOfTheOtherProgram() {
        std::vector<QString> keys;
        for (const QString& line : other.process->lines()) {
            if (line.startsWith(QStringLiteral("key "))) {
                keys.push_back(line);
            }
        }
        return keys;
    }

    // What had the keyboard in the drawer as the popup opened.
    QPointer<QQuickItem> holder;
    testing::PatternWindowProcess other;
};

TEST_P(PopupKeyboardX11Test, WhateverClosesThePopupTheKeyboardReturnsToWhatHadItAndEscapeThenClosesTheDrawer) {
    showDrawer();
    switch (GetParam()) {
    case Popup::folderByEscape:
        openFolderByKeyboard();
        press("Escape");
        break;
    case Popup::folderByClickInTheDrawer:
        openFolderByKeyboard();
        // The rail beside the only card is empty.
        clickAt(globalRect(*itemNamed(*content, QStringLiteral("contentRow"))).center());
        break;
    case Popup::folderClickedOpenByEscape:
        openFolderByMouse();
        press("Escape");
        break;
    case Popup::monthPageByEscape:
        openMonthPage();
        press("Escape");
        break;
    case Popup::monthPageByADay: {
        openMonthPage();
        auto* page = qobject_cast<QQuickWindow*>(content->findChild<QWindow*>(QStringLiteral("dueDateCalendarWindow")));
        QQuickItem* days = itemNamed(*page->contentItem(), QStringLiteral("dueDateMonthGrid"));
        ASSERT_NE(days, nullptr);
        clickAt(globalRect(*days).center());
        break;
    }
    case Popup::deleteDialogByEscape:
        openDeleteDialog();
        press("Escape");
        break;
    case Popup::newFolderFormByReturn:
    case Popup::newFolderFormByEscape:
        openNewFolderForm();
        press(GetParam() == Popup::newFolderFormByReturn ? "Return" : "Escape");
        ASSERT_TRUE(processUntil([&] {
            settle();
            return !model().inspectorMode();
        })) << "the form stayed";
        break;
    case Popup::folderAfterNewFolderForm: {
        openNewFolderForm();
        press("Return");
        ASSERT_TRUE(processUntil([&] {
            settle();
            return !model().inspectorMode();
        })) << "the form stayed";
        QPointer<QQuickItem> search = holder;
        openFolderByKeyboard();
        holder = search;
        press("Escape");
        break;
    }
    }
    ASSERT_NE(holder, nullptr);
    ASSERT_TRUE(processUntil([&] { return popupsGone(); }));
    ASSERT_TRUE(processUntil([&] { return keyboardWindow() == drawerWindow(); }))
        << "the keyboard went to window 0x" << std::hex << keyboardWindow() << ", not the drawer's 0x" << drawerWindow()
        << " (the other program's is 0x" << other.window << ")";
    // The press on the delete button takes the keyboard from the search field for a
    // moment; the dialog's close hands it back.
    EXPECT_TRUE(processUntil([&] { return window().activeFocusItem() == holder.data(); }))
        << "the keyboard is with "
        << (window().activeFocusItem() ? window().activeFocusItem()->metaObject()->className() : "nothing");
    xdotool({"type", "zq"});
    EXPECT_TRUE(processUntil([&] { return holder->property("text").toString().endsWith(QStringLiteral("zq")); }))
        << "typed into " << holder->metaObject()->className();

    // Each Escape closes one thing: the form, the search, at last the drawer.
    for (int escapes = 0; escapes < 3 && drawer->window().isShown(); ++escapes) {
        const auto now = [&] {
            return std::tuple(model().inspectorMode().has_value(), model().searchText(), drawer->window().isShown());
        };
        const auto was = now();
        press("Escape");
        ASSERT_TRUE(processUntil([&] {
            settle();
            return now() != was;
        })) << "Escape did nothing";
    }
    EXPECT_FALSE(drawer->window().isShown()) << "Escape never closed the drawer";
    const std::vector<QString> stray = keysOfTheOtherProgram();
    EXPECT_TRUE(stray.empty()) << stray.size() << " keys reached the other program";
}

INSTANTIATE_TEST_SUITE_P(EveryPopupOfTheDrawer, PopupKeyboardX11Test,
                         ::testing::Values(Popup::folderByEscape, Popup::folderByClickInTheDrawer,
                                           Popup::folderClickedOpenByEscape, Popup::monthPageByEscape,
                                           Popup::monthPageByADay, Popup::deleteDialogByEscape,
                                           Popup::newFolderFormByReturn, Popup::newFolderFormByEscape,
                                           Popup::folderAfterNewFolderForm));

} // namespace
} // namespace tavrilune
