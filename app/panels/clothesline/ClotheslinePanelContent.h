#pragma once

#include "app/panels/clothesline/ClotheslinePanelController.h"

class QQmlEngine;
class QQuickItem;

namespace tavrilune::ClotheslinePanelContent {

// The clothesline panel's view tree over a new controller, which the tree owns. Its hit
// regions are declared in QML; the panel that hosts it as click-through content
// collects them. Once the tree is in a window, that window's key presses go through the
// panel's key map first. Null when the view could not be built (the reason is logged).
QQuickItem* make(QQmlEngine& engine, ClotheslinePanelController::Dependencies dependencies,
                 ClotheslinePanelCallbacks callbacks, ClotheslinePanelController::DropServices drop);

} // namespace tavrilune::ClotheslinePanelContent
