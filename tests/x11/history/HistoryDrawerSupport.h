// The card panel in a real drawer along the bottom of the private X server's screen.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRect>
#include <QSize>
#include <QString>
#include <gtest/gtest.h>

#include "app/panels/framework/FloatingPanelController.h"
#include "app/panels/framework/PanelDesktop.h"
#include "app/panels/history/HistoryPanelContent.h"
#include "app/panels/history/HistoryPanelController.h"
#include "app/platform/linux/XcbPanelWindowSystem.h"
#include "tests/app/panels/history/HistoryTestSupport.h"
#include "tests/x11/QuickItems.h"
#include "tests/x11/StillMotion.h"
#include "tests/x11/X11Application.h"

namespace tavrilune::testing {

// The rail's slot holding the item of that key, at or below `root`.
inline QQuickItem* cardSlot(QQuickItem& root, const QString& key) {
    for (QQuickItem* child : root.childItems()) {
        if (child->objectName() == QStringLiteral("railCard") && child->property("key").toString() == key) {
            return child;
        }
        if (QQuickItem* found = cardSlot(*child, key)) {
            return found;
        }
    }
    return nullptr;
}

// The card panel over a real store, in a drawer that hides by itself, with pastes
// recorded. `buildDrawer` fills the store with text records and the folder "设计稿" of
// them all, and builds the drawer without showing it.
class HistoryDrawerX11Fixture : public HistoryModelFixture {
protected:
    static void SetUpTestSuite() {
        x11::application();
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }

    void buildDrawer(int recordCount) {
        std::vector<ClipboardRecord> records = textRecords(recordCount);
        useSQLiteBackend(records);
        (void)state->refreshHistoryPage(std::nullopt);
        settle();
        folder = *createFolder("设计稿", idsOf(records));

        const auto windowSystem = std::make_shared<XcbPanelWindowSystem>();
        FloatingPanelController::Services services;
        services.accessibility = stillMotion();
        services.windowSystem = windowSystem;
        services.log = [](const std::string&) {};
        drawer = FloatingPanelController::create("复制历史", QSize(1280, 245), PanelPresentation::historyDefault(),
                                                 PanelBackgroundStyle::clear, services);
        HistoryPanelController::Dependencies dependencies{
            *state, modelServices(), {}, {}, {windowSystem, std::make_shared<QtPanelDesktop>(), clock}};
        HistoryPanelController::Callbacks callbacks;
        callbacks.onPaste = [this](const ClipboardRecord& record) { pasted.push_back(record); };
        callbacks.onClose = [this] { drawer->hide(false, "close"); };
        callbacks.onAutoHideSuspensionChange = [this](bool suspended) {
            // The content goes after the drawer and lets go of its suspension then.
            if (drawer) {
                drawer->setExplicitAutoHideSuspended(suspended);
            }
        };
        content = HistoryPanelContent::make(engine, std::move(dependencies), callbacks);
        ASSERT_NE(content, nullptr);
        panel = content->property("panel").value<HistoryPanelController*>();
        drawer->setContent(content, true);
        drawer->setRequestedAutoHideEnabled(true);
    }

    void TearDown() override {
        drawer.reset();
        QCoreApplication::processEvents();
    }

    QQuickWindow& window() { return *qobject_cast<QQuickWindow*>(drawer->window().qtWindow()); }
    HistoryPanelViewModel& model() { return *panel->model(); }

    // The folder's card, where the rail shows it; null when it does not.
    QQuickItem* folderCardItem() {
        const QString key = QStringLiteral("group:") + QString::fromStdString(folder.id.uuidString());
        QQuickItem* slot = cardSlot(*content, key);
        return slot != nullptr ? x11::itemNamed(*slot, QStringLiteral("historyCard")) : nullptr;
    }
    bool folderCardShown() { return folderCardItem() != nullptr; }
    QRect folderCard() { return x11::globalRect(*folderCardItem()); }

    ClipboardGroup folder;
    QQmlEngine engine;
    std::unique_ptr<FloatingPanelController> drawer;
    QQuickItem* content = nullptr;
    HistoryPanelController* panel = nullptr;
};

} // namespace tavrilune::testing
