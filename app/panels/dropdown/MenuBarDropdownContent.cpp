#include "app/panels/dropdown/MenuBarDropdownContent.h"

#include <memory>
#include <utility>

#include <QQmlEngine>
#include <QQuickItem>
#include <QUrl>

#include "app/panels/dropdown/DropdownModule.h"
#include "app/panels/framework/PanelViewFactory.h"

namespace tavrilune::MenuBarDropdownContent {

QQuickItem* make(QQmlEngine& engine, MenuBarDropdownModel::Dependencies dependencies,
                 MenuBarDropdownCallbacks callbacks) {
    DropdownModule::install(engine);
    auto model = std::make_unique<MenuBarDropdownModel>(std::move(dependencies), std::move(callbacks));
    return PanelViewFactory::make(engine, QUrl(QStringLiteral("qrc:/qt/qml/Tavrilune/Dropdown/MenuBarDropdownView.qml")),
                                  std::move(model), "dropdown");
}

} // namespace tavrilune::MenuBarDropdownContent
