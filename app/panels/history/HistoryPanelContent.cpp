#include "app/panels/history/HistoryPanelContent.h"

#include <memory>
#include <utility>

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

#include "app/panels/framework/PanelKeyEventFilter.h"
#include "app/panels/framework/PanelViewFactory.h"
#include "app/panels/history/HistoryModule.h"

namespace tavrilune::HistoryPanelContent {

void attachToWindow(QQuickItem& root, HistoryPanelCommands& controller) {
    auto filter = std::make_shared<QPointer<PanelKeyEventFilter>>();
    QObject::connect(&root, &QQuickItem::windowChanged, &controller,
                     [controller = QPointer<HistoryPanelCommands>(&controller), filter](QQuickWindow* window) {
                         // One filter, on the window the tree is in now.
                         delete filter->data();
                         if (window == nullptr || !controller) {
                             return;
                         }
                         *filter = new PanelKeyEventFilter(
                             *window, [controller, window = QPointer<QQuickWindow>(window)](const KeyEvent& event) {
                                 if (!controller || !window) {
                                     return false;
                                 }
                                 return controller->handleKey(event, HistoryKeyMap::focusContext(*window));
                             }); // owned by the window
                     });
}

QQuickItem* make(QQmlEngine& engine, HistoryPanelController::Dependencies dependencies,
                 HistoryPanelController::Callbacks callbacks) {
    HistoryModule::install(engine);
    auto controller = std::make_unique<HistoryPanelController>(std::move(dependencies), std::move(callbacks));
    HistoryPanelController& panel = *controller;
    QQuickItem* root =
        PanelViewFactory::make(engine, QUrl(QStringLiteral("qrc:/qt/qml/Tavrilune/History/HistoryPanelView.qml")),
                               std::move(controller), "history");
    if (root != nullptr) {
        attachToWindow(*root, panel);
    }
    return root;
}

} // namespace tavrilune::HistoryPanelContent
