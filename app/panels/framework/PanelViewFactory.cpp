#include "app/panels/framework/PanelViewFactory.h"

#include <string>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include "app/diagnostics/DiagnosticLogger.h"
#include "app/panels/design/PanelDesign.h"
#include "app/panels/design/PanelTheme.h"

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

QQuickItem* unavailable(QQmlEngine& engine) {
    // Qt Quick alone: the view that failed may have failed for want of the program's own
    // QML modules.
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQuick
Rectangle {
    property alias text: line.text
    property alias textColor: line.color
    Text {
        id: line
        objectName: "unavailableText"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 32)
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 14
    }
}
)",
                      QUrl());
    const ThemePalette& palette = PanelTheme::current().palette;
    auto* root = qobject_cast<QQuickItem*>(component.createWithInitialProperties(
        {{QStringLiteral("text"), QString::fromUtf8(unavailableText)},
         {QStringLiteral("color"), PanelDesign::toQColor(palette.bgElevated)},
         {QStringLiteral("textColor"), PanelDesign::toQColor(palette.textSecondary)}}));
    if (root != nullptr) {
        QQmlEngine::setObjectOwnership(root, QQmlEngine::CppOwnership);
    }
    return root;
}

} // namespace tavrilune::PanelViewFactory
