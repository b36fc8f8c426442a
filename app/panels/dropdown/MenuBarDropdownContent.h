#pragma once

#include "app/panels/dropdown/DropdownFlyoutHost.h"
#include "app/panels/dropdown/MenuBarDropdownModel.h"

class QQmlEngine;
class QQuickItem;

namespace tavrilune::MenuBarDropdownContent {

// The dropdown's view tree over a new model, which the tree owns. Null when the view
// could not be built (the reason is logged). With a controller, open folders show in a
// flyout beside the dropdown.
QQuickItem* make(QQmlEngine& engine, MenuBarDropdownModel::Dependencies dependencies,
                 MenuBarDropdownCallbacks callbacks);
QQuickItem* make(QQmlEngine& engine, MenuBarDropdownModel::Dependencies dependencies,
                 MenuBarDropdownCallbacks callbacks, MenuBarDropdownController& controller,
                 DropdownFlyoutHost::Services flyout);

} // namespace tavrilune::MenuBarDropdownContent
