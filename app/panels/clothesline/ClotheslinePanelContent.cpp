#include "app/panels/clothesline/ClotheslinePanelContent.h"

#include <memory>
#include <utility>

#include <QQuickItem>
#include <QUrl>

#include "app/panels/framework/PanelViewFactory.h"
#include "app/panels/history/HistoryModule.h"
#include "app/panels/history/HistoryPanelContent.h"

namespace tavrilune::ClotheslinePanelContent {

QQuickItem* make(QQmlEngine& engine, ClotheslinePanelController::Dependencies dependencies,
                 ClotheslinePanelCallbacks callbacks, ClotheslinePanelController::DropServices drop) {
    HistoryModule::install(engine);
    auto controller =
        std::make_unique<ClotheslinePanelController>(std::move(dependencies), std::move(callbacks), std::move(drop));
    ClotheslinePanelController& panel = *controller;
    QQuickItem* root = PanelViewFactory::make(
        engine, QUrl(QStringLiteral("qrc:/qt/qml/Tavrilune/History/ClotheslineHistoryPanelView.qml")),
        std::move(controller), "clothesline");
    if (root != nullptr) {
        HistoryPanelContent::attachToWindow(*root, panel);
    }
    return root;
}

} // namespace tavrilune::ClotheslinePanelContent
