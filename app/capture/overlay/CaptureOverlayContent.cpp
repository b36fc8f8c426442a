#include "app/capture/overlay/CaptureOverlayContent.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include "app/capture/overlay/ScreenshotOverlayViewModel.h"
#include "app/capture/session/ScreenshotCaptureController.h"
#include "app/panels/design/DesignModule.h"

// Generated with the module; it registers the C++ types under Tavrilune.Capture.
void qml_register_types_Tavrilune_Capture();

namespace tavrilune::CaptureOverlayContent {

void install(QQmlEngine& engine) {
    // Qt runs the registration when the module is first imported; taking its address
    // keeps the linker from dropping it out of the static library.
    static void (*volatile registration)() = &qml_register_types_Tavrilune_Capture;
    (void)registration;
    DesignModule::install(engine);
}

std::unique_ptr<QQmlComponent> component(QQmlEngine& engine) {
    return std::make_unique<QQmlComponent>(
        &engine, QUrl(QStringLiteral("qrc:/qt/qml/Tavrilune/Capture/ScreenshotOverlayView.qml")),
        QQmlComponent::PreferSynchronous);
}

std::unique_ptr<QQuickItem> create(QQmlComponent& component, ScreenshotCaptureController& controller,
                                   std::shared_ptr<Scheduler> scheduler) {
    if (component.isError()) {
        return nullptr;
    }
    auto model = std::make_unique<ScreenshotOverlayViewModel>(controller, std::move(scheduler));
    QObject* created = component.createWithInitialProperties(
        {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(&controller)},
         {QStringLiteral("model"), QVariant::fromValue<QObject*>(model.get())}});
    std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem*>(created));
    if (!root) {
        delete created;
        return nullptr;
    }
    // The model lives and dies with its root.
    model.release()->setParent(root.get());
    return root;
}

} // namespace tavrilune::CaptureOverlayContent
