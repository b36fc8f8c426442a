#include "app/capture/overlay/ScreenshotToolbarChromeTheme.h"

#include "app/panels/design/PanelDesign.h"
#include "app/panels/design/PanelTheme.h"
#include "app/panels/design/PanelThemeController.h"
#include "core/capture/ScreenshotToolbarChrome.h"
#include "core/capture/ScreenshotToolbarLayout.h"

namespace tavrilune {

namespace {

namespace Chrome = ScreenshotToolbarChrome;

const ThemeDefinition& theme() { return PanelTheme::current(); }

QColor color(const ThemeColor& value) { return PanelDesign::toQColor(value); }

QVariantMap shadow(double softRadius, double softOffsetY) {
    const Chrome::BadgeShadow value = Chrome::pieceShadow(theme(), softRadius, softOffsetY);
    return {{QStringLiteral("radius"), value.radius}, {QStringLiteral("x"), value.x}, {QStringLiteral("y"), value.y}};
}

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

QVariantMap ScreenshotToolbarChromeTheme::toolbarShadow() const { return shadow(14, 6); }

QVariantMap ScreenshotToolbarChromeTheme::hudShadow() const { return shadow(10, 4); }

QVariantMap ScreenshotToolbarChromeTheme::textFieldShadow() const { return shadow(8, 3); }

QVariantMap ScreenshotToolbarChromeTheme::popoverShadow() const { return shadow(12, 5); }

int ScreenshotToolbarChromeTheme::optionSwitchDuration() const {
    return qRound(Chrome::optionSwitchMotion(theme()).seconds * 1000);
}

// A critically damped spring starts at rest and settles late; the cubic below follows its
// course closely enough for a 4-point slide.
QVariantList ScreenshotToolbarChromeTheme::optionSwitchCurve() const {
    using Curve = Chrome::OptionSwitchMotion::Curve;
    switch (Chrome::optionSwitchMotion(theme()).curve) {
    case Curve::criticallyDampedSpring: return {0.25, 0.1, 0.25, 1.0, 1.0, 1.0};
    case Curve::easeInOut: return {0.42, 0.0, 0.58, 1.0, 1.0, 1.0};
    case Curve::linear: break;
    }
    return {0.0, 0.0, 1.0, 1.0, 1.0, 1.0};
}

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

QFont ScreenshotToolbarChromeTheme::font(qreal size, const QString& weight, bool monospaced, bool italic) const {
    DesignFont face;
    face.size = size;
    face.italic = italic;
    face.design = monospaced ? DesignFontDesign::monospaced : DesignFontDesign::standard;
    if (weight == QLatin1String("medium")) {
        face.weight = DesignFontWeight::medium;
    } else if (weight == QLatin1String("semibold")) {
        face.weight = DesignFontWeight::semibold;
    } else if (weight == QLatin1String("bold")) {
        face.weight = DesignFontWeight::bold;
    } else if (weight == QLatin1String("heavy") || weight == QLatin1String("black")) {
        face.weight = DesignFontWeight::black;
    }
    return PanelDesign::font(face);
}

QFont ScreenshotToolbarChromeTheme::namedFont(const QString& name, qreal size) const {
    DesignFont face;
    face.namedFont = name.toStdString();
    face.size = size;
    return PanelDesign::font(face);
}

qreal ScreenshotToolbarChromeTheme::sliderFraction(qreal value, qreal lower, qreal upper) const {
    return ScreenshotCompactSlider::fraction(value, lower, upper);
}

QString ScreenshotToolbarChromeTheme::strokeWidthText(qreal normalized) const {
    return QString::fromStdString(ScreenshotOptionValueText::strokeWidth(normalized));
}

QString ScreenshotToolbarChromeTheme::roundedText(qreal value) const {
    return QString::fromStdString(ScreenshotOptionValueText::rounded(value));
}

qreal ScreenshotToolbarChromeTheme::sliderValue(qreal x, qreal width, qreal lower, qreal upper) const {
    return ScreenshotCompactSlider::value(x, width, lower, upper);
}

} // namespace tavrilune
