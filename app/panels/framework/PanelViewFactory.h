#pragma once

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include <QString>

class QObject;
class QQmlEngine;
class QQuickItem;
class QUrl;

namespace tavrilune::PanelViewFactory {

// Builds the view tree of the QML file at `url` around a panel's model, which the view
// receives as its property "panel" and which the tree owns from then on. Null when the
// view cannot be built; the reason is logged under `panelName` and the model goes.
QQuickItem* make(QQmlEngine& engine, const QUrl& url, std::unique_ptr<QObject> model, std::string_view panelName);

// What a panel shows in place of a view that cannot be built: one line, in the theme's
// colours, saying that this build cannot show the panel. Built from Qt Quick alone.
inline constexpr const char* unavailableText = "当前构建无法显示此面板。";
QQuickItem* unavailable(QQmlEngine& engine);

// The same, with further objects the view receives as the named properties; the tree owns
// them too.
using NamedObjects = std::vector<std::pair<QString, std::unique_ptr<QObject>>>;
QQuickItem* make(QQmlEngine& engine, const QUrl& url, std::unique_ptr<QObject> model, NamedObjects others,
                 std::string_view panelName);

} // namespace tavrilune::PanelViewFactory
