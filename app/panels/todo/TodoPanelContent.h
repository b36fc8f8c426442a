#pragma once

#include "app/panels/todo/TodoPanelModel.h"

class QQmlEngine;
class QQuickItem;

namespace tavrilune::TodoPanelContent {

// Lets `engine` import Tavrilune.Todo (and Tavrilune.Design), which live in this
// program's resources.
void install(QQmlEngine& engine);

// The todo panel's view tree over a new model, which the tree owns. Once the tree is in
// a window, the window's key presses go to the model first. Null when the view could
// not be built (the reason is logged).
QQuickItem* make(QQmlEngine& engine, TodoPanelModel::Dependencies dependencies, TodoPanelModel::Callbacks callbacks);

} // namespace tavrilune::TodoPanelContent
