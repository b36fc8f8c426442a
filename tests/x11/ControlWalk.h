// A walk over every control of a panel as a user would try them one by one: click it,
// close what it opened with Escape, type, and see where the letters went. The controls
// are found in the panel's item tree, so a control added later is walked too.
#pragma once

#include <xcb/xcb.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <QWindow>
#include <gtest/gtest.h>

#include "tests/x11/QuickItems.h"
#include "tests/x11/X11Application.h"
#include "tests/x11/X11Windows.h"
#include "tests/x11/Xdotool.h"

namespace tavrilune::testing {

inline bool isTypedInto(const QQuickItem& item) {
    return item.inherits("QQuickTextInput") || item.inherits("QQuickTextEdit");
}

// What a user clicks: buttons, tabs, chips, switches and check boxes, combo boxes, and
// text fields.
inline bool isControl(const QQuickItem& item) {
    return item.inherits("QQuickAbstractButton") || item.inherits("QQuickComboBox") || isTypedInto(item);
}

// Where the item lies below `root`: each step its class, name and place among its
// siblings, so that the same control is found again in the panel shown anew.
inline QString controlPath(const QQuickItem& root, const QQuickItem& item) {
    QStringList steps;
    for (const QQuickItem* at = &item; at != nullptr && at != &root && at->parentItem() != nullptr;
         at = at->parentItem()) {
        const QList<QQuickItem*> siblings = at->parentItem()->childItems();
        steps.prepend(QStringLiteral("%1:%2#%3")
                          .arg(QString::fromLatin1(at->metaObject()->className()), at->objectName())
                          .arg(siblings.indexOf(const_cast<QQuickItem*>(at))));
    }
    return steps.join(QLatin1Char('/'));
}

inline QQuickItem* itemAtPath(QQuickItem& root, const QString& path) {
    QQuickItem* at = &root;
    for (const QString& step : path.split(QLatin1Char('/'))) {
        const int index = step.section(QLatin1Char('#'), -1).toInt();
        const QList<QQuickItem*> children = at->childItems();
        if (index < 0 || index >= children.size() || controlPath(*at, *children[index]) != step) {
            return nullptr;
        }
        at = children[index];
    }
    return at;
}

// Where the item stands on the screen once it and its window have stopped moving (a
// drawer slides in); none when they never do.
inline std::optional<QRect> restingRectOf(const QQuickItem& item) {
    std::optional<QRect> last;
    int still = 0;
    const bool rests = x11::processUntil([&] {
        const QWindow* window = item.window();
        const auto id = static_cast<xcb_window_t>(window->winId());
        const QRect now = x11::globalRect(item);
        const bool placed = x11::serverGeometry(id) == QRect(window->mapToGlobal(QPoint()), window->size());
        still = placed && std::exchange(last, now) == now ? still + 1 : 0;
        return still >= 3;
    });
    return rests ? last : std::nullopt;
}

// Shown, enabled and wholly inside the window, so that a click reaches it.
inline bool isReachable(const QQuickItem& item) {
    if (!item.isVisible() || !item.isEnabled() || item.width() < 4 || item.height() < 4 || item.opacity() <= 0) {
        return false;
    }
    for (const QQuickItem* at = &item; at != nullptr; at = at->parentItem()) {
        if (at->opacity() <= 0) {
            return false;
        }
    }
    const QRectF inScene(item.mapToScene(QPointF(0, 0)), item.size());
    return item.window() != nullptr && QRectF(QPointF(0, 0), item.window()->size()).contains(inScene.center());
}

inline void collectControls(QQuickItem& root, QQuickItem& at, std::vector<QString>& paths) {
    for (QQuickItem* child : at.childItems()) {
        if (isControl(*child)) {
            if (isReachable(*child)) {
                paths.push_back(controlPath(root, *child));
            }
            continue; // a control's parts are the control
        }
        collectControls(root, *child, paths);
    }
}

// Every control the panel shows now, by path.
inline std::vector<QString> controlsOf(QQuickItem& root) {
    std::vector<QString> paths;
    collectControls(root, root, paths);
    return paths;
}

// A visible window of this program other than the panel's own and tooltips: a popover,
// a month page, a menu.
inline bool anotherWindowShows(const QWindow& panel) {
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.begin(), windows.end(), [&](const QWindow* window) {
        return window != &panel && window->isVisible() && !window->flags().testFlag(Qt::WindowTransparentForInput) &&
               window->type() != Qt::ToolTip && !window->flags().testFlag(Qt::BypassWindowManagerHint);
    });
}

// The visible windows of this program, for a failure message.
inline std::string shownWindows() {
    std::string names;
    for (const QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible()) {
            names += std::string(window->metaObject()->className()) + " \"" + window->objectName().toStdString() +
                     "\" \"" + window->title().toStdString() + "\" type " + std::to_string(window->type()) + "; ";
        }
    }
    return names;
}

// Every window of ours that shows is on the screen, and the keyboard is with one of
// them or held by a menu: what a click opened has come.
inline bool clickHasSettled(const QWindow& panel) {
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (const QWindow* window : windows) {
        if (window->isVisible() && !window->isExposed() && window->type() != Qt::ToolTip) {
            return false;
        }
    }
    const xcb_window_t keyboard = x11::keyboardWindow();
    return std::any_of(windows.begin(), windows.end(),
                       [&](const QWindow* window) {
                           return window->isVisible() && static_cast<xcb_window_t>(window->winId()) == keyboard;
                       }) ||
           !panel.isVisible();
}

// One panel as the walk sees it.
struct WalkedPanel {
    // Shows the panel anew as the user opens it, with the keyboard in its search field.
    std::function<void()> showAnew;
    std::function<QQuickItem&()> root;
    std::function<QQuickWindow&()> window;
    // A form, dialog or popover of the panel is open.
    std::function<bool()> hasSomethingOpen;
    std::function<QString()> searchText;
    // Pastes and requests to close so far: a control that pastes or closes the panel has
    // done what it is for, and is left out.
    std::function<std::size_t()> departures;
    // Runs what the panel's timers would run by now.
    std::function<void()> settle;
};

// Walks every control `panel` shows when it opens. Answers the controls walked.
inline std::vector<QString> walkEveryControl(const WalkedPanel& panel) {
    panel.showAnew();
    const std::vector<QString> paths = controlsOf(panel.root());
    EXPECT_FALSE(paths.empty());
    std::vector<QString> walked;
    int typed = 0;
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        panel.showAnew();
        QQuickItem* control = itemAtPath(panel.root(), path);
        if (control == nullptr || !isReachable(*control)) {
            continue;
        }
        QQuickWindow& window = panel.window();
        const std::size_t departures = panel.departures();
        const std::optional<QRect> at = restingRectOf(*control);
        if (!at) {
            ADD_FAILURE() << "the control never stood still";
            continue;
        }
        clickAt(at->center());
        x11::processUntil([&] {
            panel.settle();
            return clickHasSettled(window);
        });
        // What the click started in steps of the event loop (a field asked for) is done.
        int turns = 0;
        x11::processUntil([&] {
            panel.settle();
            return ++turns > 5;
        });
        // A click that puts the typing into a field of its own (a tab's quick entry).
        QPointer<QQuickItem> own = isTypedInto(*control) ? control : nullptr;
        if (QQuickItem* focus = window.activeFocusItem(); focus != nullptr && isTypedInto(*focus)) {
            own = focus;
        }
        // A control that pastes or hides the panel has done what it is for.
        if (!window.isVisible() || panel.departures() != departures) {
            continue;
        }
        for (int escapes = 0; escapes < 4 && (panel.hasSomethingOpen() || anotherWindowShows(window)); ++escapes) {
            xdotool({"key", "Escape"});
            x11::processUntil([&] {
                panel.settle();
                return clickHasSettled(window);
            });
        }
        EXPECT_FALSE(panel.hasSomethingOpen() || anotherWindowShows(window))
            << "Escape left it open: " << (panel.hasSomethingOpen() ? "the panel's own; " : "") << shownWindows();
        EXPECT_TRUE(window.isVisible()) << "Escape closed the panel";
        if (!window.isVisible()) {
            continue;
        }
        // Letters of their own for each control, so that none is mistaken for another's.
        const QString letters = QStringLiteral("k") + QChar(QLatin1Char('a' + typed++ % 26));
        // Or the field the keyboard is with now (the quick entry a tab gives it to).
        if (QQuickItem* focus = window.activeFocusItem(); focus != nullptr && isTypedInto(*focus)) {
            own = focus;
        }
        const QString before = panel.searchText();
        const QString ownBefore = own ? own->property("text").toString() : QString();
        xdotool({"type", letters});
        const bool arrived = x11::processUntil([&] {
            panel.settle();
            return panel.searchText() == before + letters ||
                   (own && own->property("text").toString() == ownBefore + letters);
        });
        const QQuickItem* focus = window.activeFocusItem();
        EXPECT_TRUE(arrived) << "typed \"" << letters.toStdString() << "\" after the click; the search reads \""
                             << panel.searchText().toStdString() << "\"; the keyboard is with "
                             << (focus != nullptr ? controlPath(panel.root(), *focus).toStdString() : "nothing")
                             << " in window 0x" << std::hex << x11::keyboardWindow();
        walked.push_back(path);
    }
    return walked;
}

} // namespace tavrilune::testing
