#include "app/panels/design/DesignTheme.h"

#include <cmath>
#include <numbers>

#include <QEasingCurve>

#include "app/panels/design/PanelDesign.h"
#include "app/panels/design/PanelTheme.h"
#include "app/panels/design/PanelThemeController.h"
#include "core/theme/AppIconMetrics.h"

namespace tavrilune {

namespace {

MotionCurve curve(MotionFamily family) { return motionCurve(PanelTheme::current().recipe.motion, family); }

// A spring of this response and damping settles within 2 % of its target after about
// ln(50) / (ζ·ω₀); the animation runs that long.
double springSettleSeconds(const MotionCurve& spring) {
    const double omega = 2 * std::numbers::pi / spring.duration;
    return std::log(50.0) / (spring.dampingFraction * omega);
}

} // namespace

DesignTheme::DesignTheme(QObject* parent) : QObject(parent) {
    PanelThemeController& controller = PanelThemeController::shared();
    connect(&controller, &PanelThemeController::revisionChanged, this, &DesignTheme::changed);
    connect(&controller, &PanelThemeController::accessibilityChanged, this, &DesignTheme::changed);
}

QColor DesignTheme::opacity(const QColor& color, double factor) const {
    QColor result = color;
    result.setAlphaF(static_cast<float>(std::clamp(color.alphaF() * factor, 0.0, 1.0)));
    return result;
}

QVariantMap DesignTheme::iconMetrics(const QVariant& size) const {
    AppIconMetrics metrics = AppIconSize::md().metrics();
    if (size.metaType() == QMetaType::fromType<QString>()) {
        metrics = standardAppIconSize(size.toString().toStdString()).value_or(AppIconSize::md()).metrics();
    } else {
        const QVariantMap custom = size.toMap();
        metrics = AppIconSize::custom(custom.value(QStringLiteral("pointSize")).toDouble(),
                                      custom.value(QStringLiteral("containerSize")).toDouble(),
                                      custom.value(QStringLiteral("corner")).toDouble())
                      .metrics();
    }
    return {{QStringLiteral("pointSize"), metrics.pointSize},
            {QStringLiteral("containerSize"), metrics.containerSize},
            {QStringLiteral("corner"), metrics.corner}};
}

QString DesignTheme::id() const { return name(rawValue(PanelTheme::current().id)); }

QString DesignTheme::name() const { return QString::fromStdString(PanelTheme::current().name); }

bool DesignTheme::isDark() const { return PanelTheme::current().appearance == AppAppearance::dark; }

bool DesignTheme::supportsTranslucency() const { return PanelTheme::current().supportsTranslucency; }

double DesignTheme::surfaceSolidity() const { return PanelTheme::surfaceSolidity(); }

QFont DesignTheme::sectionTitleFont() const { return PanelDesign::sectionTitleFont(); }

QFont DesignTheme::labelFont() const { return PanelDesign::labelFont(); }

QFont DesignTheme::pageTitleFont() const { return PanelDesign::pageTitleFont(); }

QFont DesignTheme::brandFont() const { return PanelDesign::brandFont(); }

QFont DesignTheme::hintFont() const { return PanelDesign::hintFont(); }

bool DesignTheme::reduceMotion() const { return PanelThemeController::shared().reduceMotion(); }

bool DesignTheme::reduceTransparency() const { return PanelThemeController::shared().reduceTransparency(); }

double DesignTheme::selectionOvershoot() const {
    // A lightly underdamped spring overshoots by a percent or so; OutBack with this
    // parameter peaks about as high.
    return curve(MotionFamily::selection).kind == MotionCurve::Kind::spring ? 0.4 : 0.0;
}

int DesignTheme::durationMs(const MotionCurve& motion) {
    const double seconds = motion.kind == MotionCurve::Kind::spring ? springSettleSeconds(motion) : motion.duration;
    return static_cast<int>(std::lround(seconds * 1000));
}

int DesignTheme::easingType(const MotionCurve& motion) {
    switch (motion.kind) {
    case MotionCurve::Kind::spring:
        // A critically damped spring settles without passing its target.
        return motion.dampingFraction >= 1 ? QEasingCurve::OutCubic : QEasingCurve::OutBack;
    case MotionCurve::Kind::easeOut: return QEasingCurve::OutQuad;
    case MotionCurve::Kind::easeInOut: return QEasingCurve::InOutQuad;
    case MotionCurve::Kind::linear: break;
    }
    return QEasingCurve::Linear;
}

const ThemePalette& DesignTheme::palette() { return PanelTheme::current().palette; }

const ThemeRecipe& DesignTheme::recipe() { return PanelTheme::current().recipe; }

QColor DesignTheme::color(ThemeColor ThemePalette::*member) { return PanelDesign::toQColor(palette().*member); }

int DesignTheme::duration(MotionFamily family) const { return reduceMotion() ? 0 : durationMs(curve(family)); }

int DesignTheme::easing(MotionFamily family) const { return easingType(curve(family)); }

} // namespace tavrilune
