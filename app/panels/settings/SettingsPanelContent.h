#pragma once

#include "app/panels/settings/SettingsPanelModel.h"

class QQmlEngine;
class QQuickItem;

namespace tavrilune::SettingsPanelContent {

// The window's content never gets smaller than this.
inline constexpr int minimumWidth = 620;
inline constexpr int minimumHeight = 420;

// Lets `engine` import Tavrilune.Settings (and Tavrilune.Design), which live in this
// program's resources.
void install(QQmlEngine& engine);

// The settings window's view tree over a new model, which the tree owns. Once the tree
// is in a window, every showing of that window and every return of the program to the
// foreground refresh the model. Null when the view could not be built (the reason is
// logged).
QQuickItem* make(QQmlEngine& engine, SettingsPanelModel::Dependencies dependencies);

} // namespace tavrilune::SettingsPanelContent
