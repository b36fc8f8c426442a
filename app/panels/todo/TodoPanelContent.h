#pragma once

#include "app/panels/todo/QRCodeListModel.h"
#include "app/panels/todo/TodoPanelModel.h"

class QQmlEngine;
class QQuickItem;

namespace tavrilune::TodoPanelContent {

// Lets `engine` import Tavrilune.Todo (and Tavrilune.Design), which live in this
// program's resources.
void install(QQmlEngine& engine);

// The todo panel's view tree over a new model and a new QR code list, which the tree
// owns. Once the tree is in a window, the window's key presses go to the model first,
// and the list's export dialogs are modal over that window. Null when the view could
// not be built (the reason is logged).
QQuickItem* make(QQmlEngine& engine, TodoPanelModel::Dependencies dependencies,
                 QRCodeListModel::Dependencies qrDependencies, TodoPanelModel::Callbacks callbacks);

} // namespace tavrilune::TodoPanelContent
