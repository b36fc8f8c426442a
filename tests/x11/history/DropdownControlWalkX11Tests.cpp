// The tray's dropdown in a real window over another program: a click on a tab leaves the
// keyboard in the search field, and every control tried in turn (clicked, what it opened
// closed with Escape, then letters typed) leaves the letters in the search field or the
// control's own field.

#include <xcb/xcb.h>

#include <memory>

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include "app/panels/design/PanelThemeController.h"
#include "app/panels/dropdown/MenuBarDropdownContent.h"
#include "app/panels/dropdown/MenuBarDropdownController.h"
#include "app/panels/framework/PanelDesktop.h"
#include "app/panels/framework/PanelWindow.h"
#include "app/platform/fake/FakeSystemAccessibility.h"
#include "app/platform/linux/XcbPanelWindowSystem.h"
#include "tests/app/panels/dropdown/DropdownTestSupport.h"
#include "tests/x11/ControlWalk.h"
#include "tests/x11/QuickItems.h"
#include "tests/x11/ScreenGrabTestSupport.h"
#include "tests/x11/X11Application.h"
#include "tests/x11/X11Windows.h"
#include "tests/x11/Xdotool.h"

namespace tavrilune::testing {
namespace {

using x11::keyboardWindow;
using x11::processUntil;

class DropdownKeyboardX11Test : public DropdownFixture {
protected:
    static void SetUpTestSuite() {
        x11::application();
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }

    void SetUp() override {
        other = startPatternWindow({"--geometry", "1920x1080+0+0", "--color", "406080", "--title", "其他程序"});
        useSQLiteBackend(textRecords(6));
        (void)state->refreshHistoryPage(std::nullopt);
        settle();
        const auto folder = started(state->createGroup("设计稿", 0, {textRecord(1, -1).id}, false));
        settle();
        ASSERT_TRUE(folder->value_or(std::nullopt));
        const auto windowSystem = std::make_shared<XcbPanelWindowSystem>();
        const auto desktop = std::make_shared<QtPanelDesktop>();
        MenuBarDropdownController::Services services{desktop,
                                                     windowSystem,
                                                     std::make_shared<FakeSystemAccessibility>(),
                                                     clock,
                                                     scheduler,
                                                     &PanelThemeController::shared(),
                                                     [](const std::string&) {},
                                                     {}};
        services.makeContent = [this, windowSystem, desktop](MenuBarDropdownController& controller,
                                                             const MenuBarDropdownCallbacks& callbacks) {
            return MenuBarDropdownContent::make(
                engine, {*state, controller.session(), scheduler, clock, {}, &clipboard, files, pinning, urls},
                callbacks, controller, {windowSystem, desktop, clock, scheduler});
        };
        dropdown = MenuBarDropdownController::create(std::move(services));
        dropdown->setContent(MenuBarDropdownCallbacks{
            [this](const ClipboardRecord& record) { pasted.push_back(record.id); }, [] {}, [this] { ++closes; }});
        content = qobject_cast<PanelWindow*>(dropdown->window().qtWindow())->content();
        ASSERT_NE(content, nullptr);
        panel = content->property("panel").value<MenuBarDropdownModel*>();
        ASSERT_NE(panel, nullptr);
    }

    void TearDown() override {
        dropdown.reset();
        QCoreApplication::processEvents();
    }

    void run() {
        settle();
        scheduler->runReady();
    }

    // As a click on the tray icon at the top right opens it over the program in use.
    void openFromTheTray() {
        if (dropdown->isVisible()) {
            dropdown->hide(false);
            ASSERT_TRUE(processUntil([&] { return !window().isVisible(); }));
        }
        clickAt(960, 700);
        ASSERT_TRUE(processUntil([&] { return keyboardWindow() == other.window; }));
        clock->advance(1);
        dropdown->show(PanelScreenFrame{1880, 1056, 24, 24});
        const auto own = static_cast<xcb_window_t>(window().winId());
        ASSERT_TRUE(processUntil([&] {
            run();
            return window().isExposed() && keyboardWindow() == own && search() != nullptr && search()->hasActiveFocus();
        })) << "the dropdown never gave its search field the keyboard";
        clock->advance(1);
    }

    QQuickWindow& window() { return *qobject_cast<QQuickWindow*>(dropdown->window().qtWindow()); }
    QQuickItem* search() { return x11::itemNamed(*content, QStringLiteral("searchInput")); }

    bool typedArrives(const char* letters) {
        const QString before = panel->searchTextQ();
        xdotool({"type", QString::fromLatin1(letters)});
        return processUntil([&] {
            run();
            return panel->searchTextQ() == before + QString::fromLatin1(letters);
        });
    }

    PatternWindowProcess other;
    QQmlEngine engine;
    std::unique_ptr<MenuBarDropdownController> dropdown;
    QQuickItem* content = nullptr;
    MenuBarDropdownModel* panel = nullptr;
};

TEST_F(DropdownKeyboardX11Test, AClickOnATabLeavesTheKeyboardInTheSearchField) {
    openFromTheTray();
    ASSERT_TRUE(typedArrives("seed"));
    for (const char* tab : {"tabButton2", "tabButton1"}) {
        SCOPED_TRACE(tab);
        const std::optional<QRect> at = x11::restingRect(*content, QString::fromLatin1(tab));
        ASSERT_TRUE(at);
        const MenuBarDropdownTab before = panel->selectedTab();
        clickAt(at->center());
        ASSERT_TRUE(processUntil([&] {
            run();
            return panel->selectedTab() != before;
        }));
        EXPECT_TRUE(typedArrives("ab")) << "the search field reads " << panel->searchText() << "; the keyboard is with "
                                        << (window().activeFocusItem() != nullptr
                                                ? window().activeFocusItem()->metaObject()->className()
                                                : "nothing");
    }
    for (const QString& line : other.process->lines()) {
        EXPECT_FALSE(line.startsWith(QStringLiteral("key "))) << "the program beneath got " << line.toStdString();
    }
}

TEST_F(DropdownKeyboardX11Test, AfterEveryControlTheLettersReachTheSearchFieldOrTheControlsOwnField) {
    const WalkedPanel walked{
        [&] { openFromTheTray(); },
        [&]() -> QQuickItem& { return *content; },
        [&]() -> QQuickWindow& { return window(); },
        [&] {
            return panel->deleteConfirmation().has_value() || panel->folderEditor().has_value() ||
                   panel->folderGrid().openFolderID().has_value();
        },
        [&] { return panel->searchTextQ(); },
        [&] { return pasted.size() + static_cast<std::size_t>(closes); },
        [&] { run(); },
    };
    const std::vector<QString> controls = walkEveryControl(walked);
    EXPECT_GE(controls.size(), 7u);
    for (const QString& line : other.process->lines()) {
        EXPECT_FALSE(line.startsWith(QStringLiteral("key "))) << "the program beneath got " << line.toStdString();
    }
}

} // namespace
} // namespace tavrilune::testing
