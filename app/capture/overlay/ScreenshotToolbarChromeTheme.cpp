#include "app/capture/overlay/ScreenshotToolbarChromeTheme.h"

#include "app/panels/design/PanelDesign.h"
#include "app/panels/design/PanelTheme.h"
#include "app/panels/design/PanelThemeController.h"
#include "core/capture/ScreenshotToolbarChrome.h"

namespace tavrilune {

namespace {

namespace Chrome = ScreenshotToolbarChrome;

const ThemeDefinition& theme() { return PanelTheme::current(); }

QColor color(const ThemeColor& value) { return PanelDesign::toQColor(value); }

} // namespace

ScreenshotToolbarChromeTheme::ScreenshotToolbarChromeTheme(QObject* parent) : QObject(parent) {
    connect(&PanelThemeController::shared(), &PanelThemeController::revisionChanged, this,
            &ScreenshotToolbarChromeTheme::changed);
}

QColor ScreenshotToolbarChromeTheme::panelFill() const {
    return color(Chrome::panelFill(theme(), PanelTheme::surfaceSolidity()));
}

QColor ScreenshotToolbarChromeTheme::panelStroke() const { return color(Chrome::panelStroke(theme())); }

QColor ScreenshotToolbarChromeTheme::label() const { return color(Chrome::label(theme())); }

QColor ScreenshotToolbarChromeTheme::secondaryLabel() const { return color(Chrome::secondaryLabel(theme())); }

QColor ScreenshotToolbarChromeTheme::buttonFill() const { return color(Chrome::buttonFill(theme())); }

QColor ScreenshotToolbarChromeTheme::chipFill() const { return color(Chrome::chipFill(theme())); }

QColor ScreenshotToolbarChromeTheme::buttonFillPressed() const { return color(Chrome::buttonFillPressed(theme())); }

QColor ScreenshotToolbarChromeTheme::chipBorder() const { return color(Chrome::chipBorder(theme())); }

QColor ScreenshotToolbarChromeTheme::controlTrack() const { return color(Chrome::controlTrack(theme())); }

bool ScreenshotToolbarChromeTheme::monospacedLabels() const { return Chrome::drawsBorders(theme()); }

qreal ScreenshotToolbarChromeTheme::moveBadgeShadowRadius() const { return Chrome::moveBadgeShadow(theme()).radius; }

qreal ScreenshotToolbarChromeTheme::moveBadgeShadowX() const { return Chrome::moveBadgeShadow(theme()).x; }

qreal ScreenshotToolbarChromeTheme::moveBadgeShadowY() const { return Chrome::moveBadgeShadow(theme()).y; }

QColor ScreenshotToolbarChromeTheme::shadowColor(qreal regularOpacity) const {
    return color(Chrome::shadowColor(theme(), regularOpacity));
}

QColor ScreenshotToolbarChromeTheme::buttonBorder() const { return color(Chrome::buttonBorder(theme(), false)); }

QColor ScreenshotToolbarChromeTheme::selectedButtonBorder() const { return color(Chrome::buttonBorder(theme(), true)); }

QColor ScreenshotToolbarChromeTheme::buttonCalibration() const {
    return color(Chrome::buttonCalibration(theme(), false, false));
}

QColor ScreenshotToolbarChromeTheme::unselectedToolCalibration() const {
    return color(Chrome::buttonCalibration(theme(), true, false));
}

QFont ScreenshotToolbarChromeTheme::font(qreal size, const QString& weight, bool monospaced) const {
    DesignFontSpec spec;
    spec.size = size;
    spec.design = monospaced ? DesignFontDesign::monospaced : DesignFontDesign::standard;
    if (weight == QLatin1String("medium")) {
        spec.weight = DesignFontWeight::medium;
    } else if (weight == QLatin1String("semibold")) {
        spec.weight = DesignFontWeight::semibold;
    } else if (weight == QLatin1String("bold")) {
        spec.weight = DesignFontWeight::bold;
    }
    return PanelDesign::font(spec);
}

qreal ScreenshotToolbarChromeTheme::sliderFraction(qreal value, qreal lower, qreal upper) const {
    return ScreenshotCompactSlider::fraction(value, lower, upper);
}

qreal ScreenshotToolbarChromeTheme::sliderValue(qreal x, qreal width, qreal lower, qreal upper) const {
    return ScreenshotCompactSlider::value(x, width, lower, upper);
}

} // namespace tavrilune
