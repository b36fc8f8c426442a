#pragma once

#include "app/panels/dropdown/MenuBarDropdownModel.h"

class QQmlEngine;
class QQuickItem;

namespace tavrilune::MenuBarDropdownContent {

// The dropdown's view tree over a new model, which the tree owns. Null when the view
// could not be built (the reason is logged).
QQuickItem* make(QQmlEngine& engine, MenuBarDropdownModel::Dependencies dependencies,
                 MenuBarDropdownCallbacks callbacks);

} // namespace tavrilune::MenuBarDropdownContent
