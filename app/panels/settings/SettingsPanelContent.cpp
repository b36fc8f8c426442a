#include "app/panels/settings/SettingsPanelContent.h"

#include <memory>
#include <utility>

#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

#include "app/panels/design/DesignModule.h"
#include "app/panels/framework/PanelViewFactory.h"

// Generated with the module; it registers the C++ types under Tavrilune.Settings.
void qml_register_types_Tavrilune_Settings();

namespace tavrilune::SettingsPanelContent {

namespace {

// Every showing of the window the tree lands in reloads the model; the window is kept
// from shrinking below what the pages need.
void attachToWindow(QQuickItem& root, SettingsPanelModel& model) {
    QObject::connect(&root, &QQuickItem::windowChanged, &model,
                     [model = QPointer<SettingsPanelModel>(&model)](QQuickWindow* window) {
                         if (window == nullptr || !model) {
                             return;
                         }
                         window->setMinimumSize(QSize(minimumWidth, minimumHeight));
                         model->setDialogParent(window);
                         QObject::connect(window, &QWindow::visibleChanged, model, [model](bool visible) {
                             if (visible && model) {
                                 model->viewDidAppear();
                             }
                         });
                     });
    // On X11 the program becomes active when one of its windows takes the focus.
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, &model,
                     [model = QPointer<SettingsPanelModel>(&model)](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive && model) {
                             model->applicationDidBecomeActive();
                         }
                     });
}

} // namespace

void install(QQmlEngine& engine) {
    // Qt runs the registration when the module is first imported; taking its address
    // keeps the linker from dropping it out of the static library.
    static void (*volatile registration)() = &qml_register_types_Tavrilune_Settings;
    (void)registration;
    DesignModule::install(engine);
}

QQuickItem* make(QQmlEngine& engine, SettingsPanelModel::Dependencies dependencies) {
    install(engine);
    auto model = std::make_unique<SettingsPanelModel>(std::move(dependencies));
    SettingsPanelModel& panel = *model;
    QQuickItem* root = PanelViewFactory::make(
        engine, QUrl(QStringLiteral("qrc:/qt/qml/Tavrilune/Settings/SettingsPanel.qml")), std::move(model), "settings");
    if (root != nullptr) {
        attachToWindow(*root, panel);
    }
    // A view that cannot be built says so in the window the user opened.
    return root != nullptr ? root : PanelViewFactory::unavailable(engine);
}

} // namespace tavrilune::SettingsPanelContent
