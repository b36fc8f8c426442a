// Every control of the clothesline tried in turn in a real drawer: clicked, what it
// opened closed with Escape, then letters typed, which reach the search field (or the
// control's own field), never nowhere and never the program beneath.

#include <xcb/xcb.h>

#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include "tests/x11/ControlWalk.h"
#include "tests/x11/QuickItems.h"
#include "tests/x11/ScreenGrabTestSupport.h"
#include "tests/x11/X11Application.h"
#include "tests/x11/X11Windows.h"
#include "tests/x11/Xdotool.h"
#include "tests/x11/clothesline/ClotheslineDrawerSupport.h"

namespace tavrilune::testing {
namespace {

using x11::keyboardWindow;
using x11::processUntil;

class ClotheslineControlWalkX11Test : public ClotheslineDrawerX11Fixture {
protected:
    // As the history key shows it over the program in use, the pointer resting on the
    // capsule so that it shows its buttons.
    void showAnew() {
        if (drawer->window().isShown()) {
            drawer->hide(false, "walk");
            ASSERT_TRUE(processUntil([&] { return !window()->isVisible(); }));
        } else {
            clickAt(960, 200);
        }
        // The window manager hands the keyboard to the program beneath.
        ASSERT_TRUE(processUntil([&] { return keyboardWindow() == other.window; }));
        clock->advance(1);
        state->raiseHistoryPresentationID();
        drawer->show(std::nullopt, false);
        const auto drawerWindow = static_cast<xcb_window_t>(window()->winId());
        ASSERT_TRUE(processUntil([&] {
            settle();
            return window()->isExposed() && keyboardWindow() == drawerWindow && panel->model()->isSearchFocused();
        })) << "the drawer never took the keyboard";
        const QPoint field = x11::globalRect(*x11::itemNamed(*content, QStringLiteral("searchField"))).center();
        xdotool({"mousemove", QString::number(field.x()), QString::number(field.y())});
        ASSERT_TRUE(processUntil([&] {
            settle();
            const QQuickItem* toolbar = x11::itemNamed(*content, QStringLiteral("toolbar"));
            return panel->isToolbarExpanded() && toolbar->width() == toolbar->implicitWidth();
        })) << "the capsule never widened";
        clock->advance(1);
    }

    QQuickWindow& quickWindow() { return *qobject_cast<QQuickWindow*>(window()); }

    PatternWindowProcess other;
};

TEST_F(ClotheslineControlWalkX11Test, AfterEveryControlTheLettersReachTheSearchFieldOrTheControlsOwnField) {
    other = startPatternWindow({"--geometry", "1920x1080+0+0", "--color", "406080", "--title", "其他程序"});
    const std::vector<ClipboardRecord> records = textRecords(8);
    showFirstPage(records);
    ASSERT_TRUE(createFolder("设计稿", idsOf(records)));
    makeDrawer();
    show(ClotheslinePanelContent::make(engine, dependencies(), clotheslineCallbacks(), drop()));

    const WalkedPanel walked{
        [&] { showAnew(); },
        [&]() -> QQuickItem& { return *content; },
        [&]() -> QQuickWindow& { return quickWindow(); },
        [&] {
            HistoryPanelViewModel& model = *panel->model();
            return model.inspectorMode().has_value() || model.deleteConfirmation().has_value() ||
                   model.folderGrid().openFolderID().has_value();
        },
        [&] { return panel->model()->searchTextQ(); },
        [&] { return pasted.size() + static_cast<std::size_t>(closes); },
        [&] { settle(); },
    };
    const std::vector<QString> controls = walkEveryControl(walked);
    EXPECT_GE(controls.size(), 8u);
    for (const QString& line : other.process->lines()) {
        EXPECT_FALSE(line.startsWith(QStringLiteral("key "))) << "the program beneath got " << line.toStdString();
    }
}

} // namespace
} // namespace tavrilune::testing
