#pragma once

#include "app/panels/collage/CollagePanelModel.h"

class QQmlEngine;
class QQuickItem;

namespace tavrilune::CollagePanelContent {

// The window's content never gets smaller than this.
inline constexpr int minimumWidth = 940;
inline constexpr int minimumHeight = 600;

// Lets `engine` import Tavrilune.Collage (and Tavrilune.Design), which live in this
// program's resources.
void install(QQmlEngine& engine);

// The collage panel's view tree over a new model, which the tree owns. Once the tree is
// in a window, the window's key presses go to the model first and the space bar is
// tracked there. Null when the view could not be built (the reason is logged).
QQuickItem* make(QQmlEngine& engine, CollagePanelModel::Dependencies dependencies,
                 CollagePanelModel::Callbacks callbacks);

} // namespace tavrilune::CollagePanelContent
