#include "app/panels/framework/PanelViewFactory.h"

#include <string>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include "app/diagnostics/DiagnosticLogger.h"

namespace tavrilune::PanelViewFactory {

QQuickItem* make(QQmlEngine& engine, const QUrl& url, std::unique_ptr<QObject> model, std::string_view panelName) {
    return make(engine, url, std::move(model), {}, panelName);
}

QQuickItem* make(QQmlEngine& engine, const QUrl& url, std::unique_ptr<QObject> model, NamedObjects others,
                 std::string_view panelName) {
    QQmlComponent component(&engine, url);
    QVariantMap properties{{QStringLiteral("panel"), QVariant::fromValue(model.get())}};
    for (const auto& [name, object] : others) {
        properties.insert(name, QVariant::fromValue(object.get()));
    }
    // Qt 6.4 crashes when asked to create from a component that failed to load.
    std::unique_ptr<QObject> created(component.isReady() ? component.createWithInitialProperties(properties) : nullptr);
    auto* root = qobject_cast<QQuickItem*>(created.get());
    if (root == nullptr) {
        DiagnosticLogger::log(DiagnosticLogLevel::error, DiagnosticLogCategory::panel,
                              std::string(panelName) + " panel view failed: " + component.errorString().toStdString());
        return nullptr;
    }
    created.release();
    QQmlEngine::setObjectOwnership(root, QQmlEngine::CppOwnership);
    model.release()->setParent(root);
    for (auto& [name, object] : others) {
        object.release()->setParent(root);
    }
    return root;
}

} // namespace tavrilune::PanelViewFactory
