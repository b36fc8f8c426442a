#include "app/panels/todo/TodoPanelContent.h"

#include <memory>
#include <utility>

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

#include "app/panels/design/DesignModule.h"
#include "app/panels/framework/PanelKeyEventFilter.h"
#include "app/panels/framework/PanelViewFactory.h"
#include "app/panels/framework/PanelWindowInput.h"

// Generated with the module; it registers the C++ types under Tavrilune.Todo.
void qml_register_types_Tavrilune_Todo();

namespace tavrilune::TodoPanelContent {

namespace {

// Hands the keys of the window the tree lands in to the model, opens the QR list's
// dialogs over it, and works the list out afresh whenever the window shows again (the
// day may have changed in between).
void attachToWindow(QQuickItem& root, TodoPanelModel& model, QRCodeListModel& qrList) {
    auto filter = std::make_shared<QPointer<PanelKeyEventFilter>>();
    QObject::connect(&root, &QQuickItem::windowChanged, &model,
                     [model = QPointer<TodoPanelModel>(&model), qrList = QPointer<QRCodeListModel>(&qrList),
                      filter](QQuickWindow* window) {
                         // One filter, on the window the tree is in now.
                         delete filter->data();
                         if (qrList) {
                             qrList->setDialogParent(window);
                         }
                         if (window == nullptr || !model) {
                             return;
                         }
                         *filter = new PanelKeyEventFilter(
                             *window, [model, window = QPointer<QQuickWindow>(window)](const KeyEvent& event) {
                                 if (!model || !window) {
                                     return false;
                                 }
                                 return model->handleKey(event, PanelWindowInput::hasTextFocus(*window));
                             }); // owned by the window
                         QObject::connect(window, &QWindow::visibleChanged, model, [model](bool visible) {
                             if (visible && model) {
                                 model->refresh();
                             }
                         });
                     });
}

} // namespace

void install(QQmlEngine& engine) {
    // Qt runs the registration when the module is first imported; taking its address
    // keeps the linker from dropping it out of the static library.
    static void (*volatile registration)() = &qml_register_types_Tavrilune_Todo;
    (void)registration;
    DesignModule::install(engine);
}

QQuickItem* make(QQmlEngine& engine, TodoPanelModel::Dependencies dependencies,
                 QRCodeListModel::Dependencies qrDependencies, TodoPanelModel::Callbacks callbacks) {
    install(engine);
    auto model = std::make_unique<TodoPanelModel>(std::move(dependencies), std::move(callbacks));
    // The export dialog counts as the panel's own: the drawer stays while it is open.
    auto qrList = std::make_unique<QRCodeListModel>(
        std::move(qrDependencies),
        QRCodeListModel::Callbacks{[panel = QPointer<TodoPanelModel>(model.get())](bool presenting) {
            if (panel) {
                panel->setPresentingDialog(presenting);
            }
        }});
    TodoPanelModel& panel = *model;
    QRCodeListModel& codes = *qrList;
    PanelViewFactory::NamedObjects others;
    others.emplace_back(QStringLiteral("qrList"), std::move(qrList));
    QQuickItem* root =
        PanelViewFactory::make(engine, QUrl(QStringLiteral("qrc:/qt/qml/Tavrilune/Todo/TodoPanelView.qml")),
                               std::move(model), std::move(others), "todo");
    if (root != nullptr) {
        attachToWindow(*root, panel, codes);
    }
    // A view that cannot be built says so in the window the user opened.
    return root != nullptr ? root : PanelViewFactory::unavailable(engine);
}

} // namespace tavrilune::TodoPanelContent
