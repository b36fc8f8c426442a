#include "app/panels/collage/CollagePanelContent.h"

#include <memory>
#include <utility>

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

#include "app/panels/collage/SpaceKeyTracker.h"
#include "app/panels/design/DesignModule.h"
#include "app/panels/framework/PanelKeyEventFilter.h"
#include "app/panels/framework/PanelViewFactory.h"
#include "app/panels/framework/PanelWindowInput.h"

// Generated with the module; it registers the C++ types under Tavrilune.Collage.
void qml_register_types_Tavrilune_Collage();

namespace tavrilune::CollagePanelContent {

namespace {

// The key filter and the space bar tracker of the window the tree is in.
struct WindowInput {
    QPointer<PanelKeyEventFilter> keys;
    QPointer<SpaceKeyTracker> space;
};

void attachToWindow(QQuickItem& root, CollagePanelModel& model) {
    auto input = std::make_shared<WindowInput>();
    QObject::connect(&root, &QQuickItem::windowChanged, &model,
                     [model = QPointer<CollagePanelModel>(&model), input](QQuickWindow* window) {
                         delete input->keys.data();
                         delete input->space.data();
                         if (window == nullptr || !model) {
                             return;
                         }
                         window->setMinimumSize(QSize(minimumWidth, minimumHeight));
                         model->setDialogWindow(window);
                         const QPointer<QQuickWindow> target(window);
                         input->keys = new PanelKeyEventFilter(*window, [model, target](const KeyEvent& event) {
                             return model && target && model->handleKey(event, PanelWindowInput::hasTextFocus(*target));
                         }); // owned by the window
                         input->space = new SpaceKeyTracker(*window, [model](bool pressed) {
                             if (model) {
                                 model->setSpacePressed(pressed);
                             }
                         }); // owned by the window
                     });
}

} // namespace

void install(QQmlEngine& engine) {
    // Qt runs the registration when the module is first imported; taking its address
    // keeps the linker from dropping it out of the static library.
    static void (*volatile registration)() = &qml_register_types_Tavrilune_Collage;
    (void)registration;
    DesignModule::install(engine);
}

QQuickItem* make(QQmlEngine& engine, CollagePanelModel::Dependencies dependencies,
                 CollagePanelModel::Callbacks callbacks) {
    install(engine);
    auto model = std::make_unique<CollagePanelModel>(std::move(dependencies), std::move(callbacks));
    CollagePanelModel& panel = *model;
    QQuickItem* root = PanelViewFactory::make(
        engine, QUrl(QStringLiteral("qrc:/qt/qml/Tavrilune/Collage/CollagePanel.qml")), std::move(model), "collage");
    if (root != nullptr) {
        attachToWindow(*root, panel);
    }
    // A view that cannot be built says so in the window the user opened.
    return root != nullptr ? root : PanelViewFactory::unavailable(engine);
}

} // namespace tavrilune::CollagePanelContent
