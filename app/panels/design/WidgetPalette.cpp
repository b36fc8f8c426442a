#include "app/panels/design/WidgetPalette.h"

#include <QGuiApplication>

#include "app/panels/design/PanelDesign.h"
#include "app/panels/design/PanelTheme.h"
#include "app/panels/design/PanelThemeController.h"

namespace tavrilune::WidgetPalette {

namespace {

// `color` laid over the opaque `ground`.
QColor over(const ThemeColor& color, const QColor& ground) {
    const double a = color.alpha;
    const auto mix = [a](double top, double bottom) { return static_cast<float>(top * a + bottom * (1 - a)); };
    return QColor::fromRgbF(mix(color.red, ground.redF()), mix(color.green, ground.greenF()),
                            mix(color.blue, ground.blueF()));
}

} // namespace

QPalette of(const ThemeDefinition& theme) {
    const ThemePalette& colors = theme.palette;
    QColor window = PanelDesign::toQColor(colors.nsBgBase);
    window.setAlpha(255);
    const QColor surface = over(colors.bgElevated, window);
    const QColor field = over(colors.bgBase, window);
    const QColor raised = over(colors.bgHighlight, surface);
    const QColor text = over(colors.textPrimary, surface);
    const QColor dim = over(colors.textDim, surface);
    const QColor accent = over(colors.accent, surface);
    const QColor border = over(colors.border, surface);
    const QColor subtle = over(colors.borderSubtle, surface);

    QPalette palette;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        palette.setColor(group, QPalette::Window, surface);
        palette.setColor(group, QPalette::WindowText, disabled ? dim : text);
        palette.setColor(group, QPalette::Base, field);
        palette.setColor(group, QPalette::AlternateBase, raised);
        palette.setColor(group, QPalette::Text, disabled ? dim : text);
        palette.setColor(group, QPalette::PlaceholderText, dim);
        palette.setColor(group, QPalette::Button, raised);
        palette.setColor(group, QPalette::ButtonText, disabled ? dim : text);
        palette.setColor(group, QPalette::BrightText, over(colors.danger, surface));
        palette.setColor(group, QPalette::Highlight, disabled ? subtle : accent);
        palette.setColor(group, QPalette::HighlightedText, over(colors.accentForeground, accent));
        palette.setColor(group, QPalette::ToolTipBase, surface);
        palette.setColor(group, QPalette::ToolTipText, text);
        palette.setColor(group, QPalette::Link, accent);
        palette.setColor(group, QPalette::LinkVisited, over(colors.accentSecondary, surface));
        // Bevels and frames: lighter towards the light, darker away from it.
        palette.setColor(group, QPalette::Light, over(colors.bgHover, raised).lighter(115));
        palette.setColor(group, QPalette::Midlight, over(colors.bgHover, raised));
        palette.setColor(group, QPalette::Mid, border);
        palette.setColor(group, QPalette::Dark, subtle.darker(130));
        palette.setColor(group, QPalette::Shadow, QColor(0, 0, 0));
    }
    return palette;
}

void follow(PanelThemeController& controller) {
    const auto apply = [] { QGuiApplication::setPalette(of(PanelTheme::current())); };
    apply();
    QObject::connect(&controller, &PanelThemeController::revisionChanged, &controller, apply);
}

} // namespace tavrilune::WidgetPalette
