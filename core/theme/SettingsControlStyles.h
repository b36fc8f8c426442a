#pragma once

#include <string>
#include <string_view>

#include "core/theme/PanelDesignStyles.h"

// Fonts and measures of the shared controls and the settings row kit that follow from
// the theme, beyond the design fonts.
namespace tavrilune::SettingsControlStyles {

// The kit's text font at `size`: "Menlo" under brutal chrome, else the system font,
// monospaced under pixel typography. Medium unless a control asks for another weight
// (the weight applies to "Menlo" too).
DesignFont kitTextFont(double size, const ThemeRecipe& recipe, DesignFontWeight weight = DesignFontWeight::medium);

// The title of a theme's card in the theme picker, from that theme's own typography.
DesignFont themeOptionTitleFont(ThemeTypographyStyle typography);

// The corner of a piece drawn `inset` points inside a control: the control corner less
// the inset, never negative.
double innerCorner(const ThemeMetrics& metrics, double inset);

// The theme picker's grid: as many columns of at least 145 points, 12 apart, as the
// width holds, and always one.
int themePickerColumnCount(double width);
double themePickerColumnWidth(double width);

// What a screen reader says for one segment of a menu chip: what it chooses, a
// full-width colon, the current choice.
std::string menuChipAccessibilityLabel(std::string_view label, std::string_view title);

} // namespace tavrilune::SettingsControlStyles
