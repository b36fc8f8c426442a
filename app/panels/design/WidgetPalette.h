#pragma once

#include <QPalette>

#include "core/theme/ThemeDefinition.h"

namespace tavrilune {

class PanelThemeController;

// Qt's widget menus and dialogs (the tray menu, context menus, the file and colour
// dialogs) drawn in a theme's colours, so that they look like the panels they open from.
namespace WidgetPalette {

// The theme's palette with every colour made opaque over the theme's window colour:
// widgets draw no translucency.
QPalette of(const ThemeDefinition& theme);

// Makes the palette of the theme in force the application's now and again after every
// theme change. Main thread only.
void follow(PanelThemeController& controller);

} // namespace WidgetPalette

} // namespace tavrilune
