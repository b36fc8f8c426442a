#pragma once

#include "app/panels/history/HistoryPanelController.h"

class QQmlEngine;
class QQuickItem;

namespace tavrilune::HistoryPanelContent {

// The card panel's view tree over a new controller, which the tree owns. Once the tree is
// in a window, that window's key presses go through the panel's key map first. Null when
// the view could not be built (the reason is logged).
QQuickItem* make(QQmlEngine& engine, HistoryPanelController::Dependencies dependencies,
                 HistoryPanelController::Callbacks callbacks);

// Hands the key presses of the window `root` lands in to the controller's key map, with
// the focus of that window at the moment of the press. Every history layout's factory
// does this.
void attachToWindow(QQuickItem& root, HistoryPanelCommands& controller);

} // namespace tavrilune::HistoryPanelContent
