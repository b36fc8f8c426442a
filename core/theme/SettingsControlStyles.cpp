#include "core/theme/SettingsControlStyles.h"

#include <algorithm>
#include <cmath>

namespace tavrilune::SettingsControlStyles {

namespace {

constexpr double kThemeColumnMinimum = 145;
constexpr double kThemeColumnSpacing = 12;

} // namespace

DesignFont kitTextFont(double size, const ThemeRecipe& recipe, DesignFontWeight weight) {
    if (recipe.buttonChrome == ThemeButtonChrome::brutal) {
        return {std::string("Menlo"), size, weight, DesignFontDesign::standard, false};
    }
    const bool mono = recipe.typography == ThemeTypographyStyle::pixel;
    return {std::nullopt, size, weight, mono ? DesignFontDesign::monospaced : DesignFontDesign::standard, false};
}

DesignFont themeOptionTitleFont(ThemeTypographyStyle typography) {
    switch (typography) {
    case ThemeTypographyStyle::rounded:
        return {std::nullopt, 14, DesignFontWeight::semibold, DesignFontDesign::rounded, false};
    case ThemeTypographyStyle::technical:
        return {std::nullopt, 14, DesignFontWeight::semibold, DesignFontDesign::monospaced, false};
    case ThemeTypographyStyle::system:
        return {std::nullopt, 14, DesignFontWeight::semibold, DesignFontDesign::standard, false};
    case ThemeTypographyStyle::pixel:
        return {std::nullopt, 14, DesignFontWeight::black, DesignFontDesign::monospaced, false};
    case ThemeTypographyStyle::brutal: break;
    }
    return {std::string("Impact"), 16, DesignFontWeight::regular, DesignFontDesign::standard, false};
}

double innerCorner(const ThemeMetrics& metrics, double inset) { return std::max(metrics.controlCorner - inset, 0.0); }

int themePickerColumnCount(double width) {
    if (!std::isfinite(width)) {
        return 1;
    }
    const double columns = std::floor((width + kThemeColumnSpacing) / (kThemeColumnMinimum + kThemeColumnSpacing));
    // The cap only keeps absurd widths inside an int; no screen comes near it.
    return static_cast<int>(std::clamp(columns, 1.0, 1000.0));
}

double themePickerColumnWidth(double width) {
    const int columns = themePickerColumnCount(width);
    return std::max((width - (columns - 1) * kThemeColumnSpacing) / columns, 0.0);
}

std::string menuChipAccessibilityLabel(std::string_view label, std::string_view title) {
    std::string result(label);
    result += "：";
    result += title;
    return result;
}

} // namespace tavrilune::SettingsControlStyles
