#include "core/theme/PanelDesignStyles.h"

namespace tavrilune::PanelDesignStyles {

namespace {

DesignFontDesign designFor(ThemeTypographyStyle typography) {
    switch (typography) {
    case ThemeTypographyStyle::rounded: return DesignFontDesign::rounded;
    case ThemeTypographyStyle::technical:
    case ThemeTypographyStyle::pixel: return DesignFontDesign::monospaced;
    case ThemeTypographyStyle::system:
    case ThemeTypographyStyle::brutal: break;
    }
    return DesignFontDesign::standard;
}

DesignFont named(std::string name, double size) {
    return DesignFont{std::move(name), size, DesignFontWeight::regular, DesignFontDesign::standard, false};
}

} // namespace

DesignFont font(DesignFontRole role, const ThemeRecipe& recipe) {
    const bool brutal = recipe.buttonChrome == ThemeButtonChrome::brutal;
    const ThemeTypographyStyle typography = recipe.typography;
    const bool pixel = typography == ThemeTypographyStyle::pixel;
    const DesignFontWeight strong = pixel ? DesignFontWeight::bold : DesignFontWeight::semibold;

    switch (role) {
    case DesignFontRole::sectionTitle:
        if (brutal) {
            return named("Impact", 16);
        }
        return {std::nullopt, 14, strong, designFor(typography), false};
    case DesignFontRole::label: {
        if (brutal) {
            return named("Menlo-Bold", 12);
        }
        const bool mono = typography == ThemeTypographyStyle::technical || pixel;
        return {std::nullopt, 12, strong, mono ? DesignFontDesign::monospaced : DesignFontDesign::standard, false};
    }
    case DesignFontRole::pageTitle:
        if (brutal) {
            return named("Impact", 24);
        }
        return {std::nullopt, 22, pixel ? DesignFontWeight::black : DesignFontWeight::semibold, designFor(typography),
                typography == ThemeTypographyStyle::technical};
    case DesignFontRole::hint: {
        if (brutal) {
            return named("Menlo", 11);
        }
        const DesignFontDesign design = pixel ? DesignFontDesign::monospaced : DesignFontDesign::standard;
        return {std::nullopt, 11, DesignFontWeight::medium, design, false};
    }
    case DesignFontRole::brand: break;
    }
    if (brutal) {
        return named("Impact", 16);
    }
    return {std::nullopt, 14, DesignFontWeight::semibold, designFor(typography), false};
}

GradientFill selectionAccent(const ThemeDefinition& definition) {
    const ThemePalette& p = definition.palette;
    if (definition.recipe.buttonChrome == ThemeButtonChrome::brutal) {
        return {{{p.accent, 0}}, {0.5, 0}, {0.5, 1}};
    }
    return {{{p.accent, 0}, {p.accentSecondary, 1}}, {0.5, 0}, {0.5, 1}};
}

GradientFill technicalAccentGradient(const ThemePalette& palette) {
    return {{{palette.accent, 0}, {palette.accent, 0.8}, {palette.accentSecondary, 0.81}, {palette.accentSecondary, 1}},
            {0, 0},
            {1, 1}};
}

GradientFill pixelAccentGradient(const ThemePalette& palette) {
    return {{{palette.accent, 0}, {palette.accent, 0.58}, {palette.warning, 0.59}, {palette.warning, 1}},
            {0.5, 0},
            {0.5, 1}};
}

} // namespace tavrilune::PanelDesignStyles
