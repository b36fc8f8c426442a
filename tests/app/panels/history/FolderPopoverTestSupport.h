#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include "app/panels/design/PanelThemeController.h"
#include "app/panels/history/FolderGridPopoverModel.h"
#include "app/panels/history/HistoryModule.h"
#include "app/platform/fake/FakeSystemAccessibility.h"
#include "tests/app/panels/design/DesignTestSupport.h"
#include "tests/app/panels/history/HistoryTestSupport.h"

namespace tavrilune::testing {

// A history panel's model on a real store, with QML views of its folder popover and
// forms on offscreen windows. Animations end at once.
class HistoryViewFixture : public HistoryModelFixture {
protected:
    HistoryViewFixture() {
        HistoryModule::install(engine);
        useTheme(AppTheme::ink);
    }
    ~HistoryViewFixture() override {
        windows.clear();
        popovers.clear();
        useTheme(AppTheme::ink);
    }

    void useTheme(AppTheme theme) {
        accessibility.reduceMotionValue = true;
        PanelThemeController::shared().readAccessibility(accessibility);
        PanelThemeController::shared().applyTheme(theme, ThemeSurfaceSolidityMap{});
    }

    // Records 1 … n in a folder of that name.
    ClipboardGroup folderOf(int members, const std::string& name) {
        std::vector<Uuid> ids;
        for (int n = 1; n <= members; ++n) {
            ids.push_back(uuid(static_cast<std::uint64_t>(n)));
        }
        return *createFolder(name, ids);
    }

    ClipboardGroupSummary summaryOf(const Uuid& id) const {
        for (const ClipboardGroupSummary& summary : state->groups()) {
            if (summary.group.id == id) {
                return summary;
            }
        }
        ADD_FAILURE() << "no such folder";
        return {};
    }

    // `url` (a file of Tavrilune.History) made with `properties` on a new offscreen window.
    QQuickItem* show(const char* file, const QVariantMap& properties, QSize size = {640, 560}) {
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Tavrilune/History/") + QLatin1String(file)));
        auto window = std::make_unique<QQuickWindow>();
        window->resize(size);
        window->setColor(Qt::white);
        auto* item = qobject_cast<QQuickItem*>(component.createWithInitialProperties(properties));
        if (item == nullptr) {
            ADD_FAILURE() << component.errorString().toStdString();
            return nullptr;
        }
        item->setParent(window.get());
        item->setParentItem(window->contentItem());
        if (item->width() == 0) {
            item->setSize(QSizeF(item->implicitWidth(), item->implicitHeight()));
        }
        window->show();
        windows.push_back(std::move(window));
        QCoreApplication::processEvents();
        return item;
    }

    // The popover of the open folder as its window shows it, from `summary`.
    QQuickItem* showPopover(const ClipboardGroupSummary& summary) {
        // Earlier popovers stay until their windows go.
        popovers.push_back(std::make_unique<FolderGridPopoverModel>(model->folderGrid(), *state, summary));
        popover = popovers.back().get();
        popover->setCardTime(clock, Calendar("Asia/Shanghai"));
        return show("FolderPopoverFrame.qml", {{"popover", QVariant::fromValue(popover)}});
    }

    // A left click at the middle of `item`, as the window system delivers it.
    static void click(QQuickItem& item) {
        QQuickWindow& window = *item.window();
        const QPointF at = item.mapToScene(QPointF(item.width() / 2, item.height() / 2));
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, at, window.mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&window, &event);
        }
        QCoreApplication::processEvents();
    }

    // Keys typed into the window that holds `item`.
    static void type(QQuickItem& item, int key, const QString& text = {}) {
        for (const QEvent::Type kind : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(kind, key, Qt::NoModifier, text);
            QCoreApplication::sendEvent(item.window(), &event);
        }
        QCoreApplication::processEvents();
    }

    QImage grab(QQuickItem& item) {
        QCoreApplication::processEvents();
        return item.window()->grabWindow().convertToFormat(QImage::Format_ARGB32);
    }

    // The first item of that name in the visual tree (delegates are no QObject children).
    static QQuickItem* child(QQuickItem& root, const char* name) {
        const QList<QQuickItem*> found = items(root, name);
        if (found.isEmpty()) {
            ADD_FAILURE() << "no item " << name;
            return nullptr;
        }
        return found.front();
    }

    // Every item of that name in the visual tree, in tree order.
    static QList<QQuickItem*> items(QQuickItem& root, const char* name) {
        QList<QQuickItem*> found;
        for (QQuickItem* item : root.childItems()) {
            if (item->objectName() == QLatin1String(name)) {
                found.append(item);
            }
            found.append(items(*item, name));
        }
        return found;
    }

    // The first visible item of that name below `root` whose property `key` is `value`.
    static QQuickItem* itemWith(QQuickItem& root, const char* name, const char* key, const QVariant& value) {
        for (QQuickItem* item : items(root, name)) {
            if (item->property(key) == value) {
                return item;
            }
        }
        return nullptr;
    }

    FakeSystemAccessibility accessibility;
    QQmlEngine engine;
    std::vector<std::unique_ptr<QQuickWindow>> windows;
    FolderGridPopoverModel* popover = nullptr;
    std::vector<std::unique_ptr<FolderGridPopoverModel>> popovers;
};

} // namespace tavrilune::testing
