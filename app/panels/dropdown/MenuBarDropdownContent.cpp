#include "app/panels/dropdown/MenuBarDropdownContent.h"

#include <memory>
#include <utility>

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

#include "app/panels/dropdown/DropdownModule.h"
#include "app/panels/framework/PanelKeyEventFilter.h"
#include "app/panels/framework/PanelViewFactory.h"

namespace tavrilune::MenuBarDropdownContent {

namespace {

// An input method is composing in the focused field: its keys are the method's.
bool isComposing(const QQuickItem* focused) {
    return focused != nullptr && !focused->property("preeditText").toString().isEmpty();
}

// Hands the key presses of the window the tree lands in to the model, before the
// focused field sees them.
void attachToWindow(QQuickItem& root, MenuBarDropdownModel& model) {
    auto filter = std::make_shared<QPointer<PanelKeyEventFilter>>();
    QObject::connect(&root, &QQuickItem::windowChanged, &model,
                     [model = QPointer<MenuBarDropdownModel>(&model), filter](QQuickWindow* window) {
                         delete filter->data();
                         if (window == nullptr || !model) {
                             return;
                         }
                         *filter = new PanelKeyEventFilter(*window, [model, window = QPointer<QQuickWindow>(window)](
                                                                        const KeyEvent& event) {
                             return model && window && model->handleKey(event, isComposing(window->activeFocusItem()));
                         }); // owned by the window
                     });
}

} // namespace

QQuickItem* make(QQmlEngine& engine, MenuBarDropdownModel::Dependencies dependencies,
                 MenuBarDropdownCallbacks callbacks, MenuBarDropdownController& controller,
                 DropdownFlyoutHost::Services flyout) {
    QQuickItem* root = make(engine, std::move(dependencies), std::move(callbacks));
    if (root == nullptr) {
        return nullptr;
    }
    auto* model = root->property("panel").value<MenuBarDropdownModel*>();
    auto* host = new DropdownFlyoutHost(engine, *model, controller, std::move(flyout), root);
    model->setFlyoutHooks(
        {[host](QQuickItem* item) { host->present(item); }, [host](QQuickItem* item) { host->withdraw(item); }});
    return root;
}

QQuickItem* make(QQmlEngine& engine, MenuBarDropdownModel::Dependencies dependencies,
                 MenuBarDropdownCallbacks callbacks) {
    DropdownModule::install(engine);
    auto model = std::make_unique<MenuBarDropdownModel>(std::move(dependencies), std::move(callbacks));
    MenuBarDropdownModel& panel = *model;
    QQuickItem* root =
        PanelViewFactory::make(engine, QUrl(QStringLiteral("qrc:/qt/qml/Tavrilune/Dropdown/MenuBarDropdownView.qml")),
                               std::move(model), "dropdown");
    if (root != nullptr) {
        attachToWindow(*root, panel);
    }
    return root;
}

} // namespace tavrilune::MenuBarDropdownContent
