#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "core/theme/ThemeDefinition.h"
#include "core/theme/ThemeMotion.h"

namespace tavrilune {

// The theme in force as QML reads it (the singleton `Theme`): colours, metrics, recipe
// names, design fonts and animation timings. Every property changes together when a
// theme is applied or the desktop's accessibility wishes change.
class DesignTheme : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON

    Q_PROPERTY(QString id READ id NOTIFY changed FINAL)
    Q_PROPERTY(QString name READ name NOTIFY changed FINAL)
    Q_PROPERTY(bool isDark READ isDark NOTIFY changed FINAL)
    Q_PROPERTY(bool supportsTranslucency READ supportsTranslucency NOTIFY changed FINAL)
    Q_PROPERTY(double surfaceSolidity READ surfaceSolidity NOTIFY changed FINAL)

    Q_PROPERTY(QColor bgBase READ bgBase NOTIFY changed FINAL)
    Q_PROPERTY(QColor bgElevated READ bgElevated NOTIFY changed FINAL)
    Q_PROPERTY(QColor bgHighlight READ bgHighlight NOTIFY changed FINAL)
    Q_PROPERTY(QColor bgHover READ bgHover NOTIFY changed FINAL)
    Q_PROPERTY(QColor bgSidebar READ bgSidebar NOTIFY changed FINAL)
    Q_PROPERTY(QColor textPrimary READ textPrimary NOTIFY changed FINAL)
    Q_PROPERTY(QColor textSecondary READ textSecondary NOTIFY changed FINAL)
    Q_PROPERTY(QColor textMuted READ textMuted NOTIFY changed FINAL)
    Q_PROPERTY(QColor textDim READ textDim NOTIFY changed FINAL)
    Q_PROPERTY(QColor border READ border NOTIFY changed FINAL)
    Q_PROPERTY(QColor borderSubtle READ borderSubtle NOTIFY changed FINAL)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed FINAL)
    Q_PROPERTY(QColor accentSecondary READ accentSecondary NOTIFY changed FINAL)
    Q_PROPERTY(QColor accentForeground READ accentForeground NOTIFY changed FINAL)
    Q_PROPERTY(QColor danger READ danger NOTIFY changed FINAL)
    Q_PROPERTY(QColor success READ success NOTIFY changed FINAL)
    Q_PROPERTY(QColor warning READ warning NOTIFY changed FINAL)
    Q_PROPERTY(QColor kindText READ kindText NOTIFY changed FINAL)
    Q_PROPERTY(QColor kindLink READ kindLink NOTIFY changed FINAL)
    Q_PROPERTY(QColor kindImage READ kindImage NOTIFY changed FINAL)
    Q_PROPERTY(QColor qrTint READ qrTint NOTIFY changed FINAL)
    Q_PROPERTY(QColor windowColor READ windowColor NOTIFY changed FINAL)
    Q_PROPERTY(double trayShadowOpacity READ trayShadowOpacity NOTIFY changed FINAL)
    Q_PROPERTY(double trayShadowRadius READ trayShadowRadius NOTIFY changed FINAL)
    Q_PROPERTY(double cardShadowSelectedOpacity READ cardShadowSelectedOpacity NOTIFY changed FINAL)
    Q_PROPERTY(double cardShadowNormalOpacity READ cardShadowNormalOpacity NOTIFY changed FINAL)
    Q_PROPERTY(double elevatedShadowOpacity READ elevatedShadowOpacity NOTIFY changed FINAL)

    Q_PROPERTY(double panelCorner READ panelCorner NOTIFY changed FINAL)
    Q_PROPERTY(double cardCorner READ cardCorner NOTIFY changed FINAL)
    Q_PROPERTY(double controlCorner READ controlCorner NOTIFY changed FINAL)
    Q_PROPERTY(double toolbarIconSize READ toolbarIconSize NOTIFY changed FINAL)

    Q_PROPERTY(QString shape READ shape NOTIFY changed FINAL)
    Q_PROPERTY(QString borderStyle READ borderStyle NOTIFY changed FINAL)
    Q_PROPERTY(QString buttonChrome READ buttonChrome NOTIFY changed FINAL)
    Q_PROPERTY(QString backdrop READ backdrop NOTIFY changed FINAL)
    Q_PROPERTY(QString typography READ typography NOTIFY changed FINAL)
    Q_PROPERTY(QString motion READ motion NOTIFY changed FINAL)

    Q_PROPERTY(QFont sectionTitleFont READ sectionTitleFont NOTIFY changed FINAL)
    Q_PROPERTY(QFont labelFont READ labelFont NOTIFY changed FINAL)
    Q_PROPERTY(QFont pageTitleFont READ pageTitleFont NOTIFY changed FINAL)
    Q_PROPERTY(QFont brandFont READ brandFont NOTIFY changed FINAL)
    Q_PROPERTY(QFont hintFont READ hintFont NOTIFY changed FINAL)

    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY changed FINAL)
    Q_PROPERTY(bool reduceTransparency READ reduceTransparency NOTIFY changed FINAL)
    // Animation timings in milliseconds (0 under reduced motion) and QEasingCurve types.
    Q_PROPERTY(int selectionDuration READ selectionDuration NOTIFY changed FINAL)
    Q_PROPERTY(int selectionEasing READ selectionEasing NOTIFY changed FINAL)
    Q_PROPERTY(double selectionOvershoot READ selectionOvershoot NOTIFY changed FINAL)
    Q_PROPERTY(int hoverDuration READ hoverDuration NOTIFY changed FINAL)
    Q_PROPERTY(int hoverEasing READ hoverEasing NOTIFY changed FINAL)
    Q_PROPERTY(int pressDuration READ pressDuration NOTIFY changed FINAL)
    Q_PROPERTY(int pressEasing READ pressEasing NOTIFY changed FINAL)
    Q_PROPERTY(int themeChangeDuration READ themeChangeDuration NOTIFY changed FINAL)
    Q_PROPERTY(int themeChangeEasing READ themeChangeEasing NOTIFY changed FINAL)
    Q_PROPERTY(int panelDuration READ panelDuration NOTIFY changed FINAL)
    Q_PROPERTY(int panelEasing READ panelEasing NOTIFY changed FINAL)
    // The standard and the short panel animation of the history panels and their kin.
    Q_PROPERTY(int panelStandardDuration READ panelStandardDuration NOTIFY changed FINAL)
    Q_PROPERTY(int panelStandardEasing READ panelStandardEasing NOTIFY changed FINAL)
    Q_PROPERTY(int panelShortDuration READ panelShortDuration NOTIFY changed FINAL)
    Q_PROPERTY(int panelShortEasing READ panelShortEasing NOTIFY changed FINAL)

public:
    explicit DesignTheme(QObject* parent = nullptr);

    // `color` with its opacity multiplied by `factor`, as the design rules say "at p".
    Q_INVOKABLE QColor opacity(const QColor& color, double factor) const;
    // Glyph point size, container side and corner of an icon size: a standard name
    // ("xs" … "xl") or an object with pointSize, containerSize and corner.
    Q_INVOKABLE QVariantMap iconMetrics(const QVariant& size) const;

    QString id() const;
    QString name() const;
    bool isDark() const;
    bool supportsTranslucency() const;
    double surfaceSolidity() const;

    QColor bgBase() const { return color(&ThemePalette::bgBase); }
    QColor bgElevated() const { return color(&ThemePalette::bgElevated); }
    QColor bgHighlight() const { return color(&ThemePalette::bgHighlight); }
    QColor bgHover() const { return color(&ThemePalette::bgHover); }
    QColor bgSidebar() const { return color(&ThemePalette::bgSidebar); }
    QColor textPrimary() const { return color(&ThemePalette::textPrimary); }
    QColor textSecondary() const { return color(&ThemePalette::textSecondary); }
    QColor textMuted() const { return color(&ThemePalette::textMuted); }
    QColor textDim() const { return color(&ThemePalette::textDim); }
    QColor border() const { return color(&ThemePalette::border); }
    QColor borderSubtle() const { return color(&ThemePalette::borderSubtle); }
    QColor accent() const { return color(&ThemePalette::accent); }
    QColor accentSecondary() const { return color(&ThemePalette::accentSecondary); }
    QColor accentForeground() const { return color(&ThemePalette::accentForeground); }
    QColor danger() const { return color(&ThemePalette::danger); }
    QColor success() const { return color(&ThemePalette::success); }
    QColor warning() const { return color(&ThemePalette::warning); }
    QColor kindText() const { return color(&ThemePalette::kindText); }
    QColor kindLink() const { return color(&ThemePalette::kindLink); }
    QColor kindImage() const { return color(&ThemePalette::kindImage); }
    QColor qrTint() const { return color(&ThemePalette::qrTint); }
    QColor windowColor() const { return color(&ThemePalette::nsBgBase); }
    double trayShadowOpacity() const { return palette().trayShadowOpacity; }
    double trayShadowRadius() const { return palette().trayShadowRadius; }
    double cardShadowSelectedOpacity() const { return palette().cardShadowSelectedOpacity; }
    double cardShadowNormalOpacity() const { return palette().cardShadowNormalOpacity; }
    double elevatedShadowOpacity() const { return palette().elevatedShadowOpacity; }

    double panelCorner() const { return recipe().metrics.panelCorner; }
    double cardCorner() const { return recipe().metrics.cardCorner; }
    double controlCorner() const { return recipe().metrics.controlCorner; }
    double toolbarIconSize() const { return recipe().metrics.toolbarIconSize; }

    QString shape() const { return name(rawValue(recipe().shape)); }
    QString borderStyle() const { return name(rawValue(recipe().border)); }
    QString buttonChrome() const { return name(rawValue(recipe().buttonChrome)); }
    QString backdrop() const { return name(rawValue(recipe().backdrop)); }
    QString typography() const { return name(rawValue(recipe().typography)); }
    QString motion() const { return name(rawValue(recipe().motion)); }

    QFont sectionTitleFont() const;
    QFont labelFont() const;
    QFont pageTitleFont() const;
    QFont brandFont() const;
    QFont hintFont() const;

    bool reduceMotion() const;
    bool reduceTransparency() const;
    int selectionDuration() const { return duration(MotionFamily::selection); }
    int selectionEasing() const { return easing(MotionFamily::selection); }
    double selectionOvershoot() const;
    int hoverDuration() const { return duration(MotionFamily::hover); }
    int hoverEasing() const { return easing(MotionFamily::hover); }
    int pressDuration() const { return duration(MotionFamily::press); }
    int pressEasing() const { return easing(MotionFamily::press); }
    int themeChangeDuration() const { return duration(MotionFamily::themeChange); }
    int themeChangeEasing() const { return easing(MotionFamily::themeChange); }
    int panelDuration() const { return duration(MotionFamily::panel); }
    int panelEasing() const { return easing(MotionFamily::panel); }
    int panelStandardDuration() const { return duration(MotionFamily::panelStandard); }
    int panelStandardEasing() const { return easing(MotionFamily::panelStandard); }
    int panelShortDuration() const { return duration(MotionFamily::panelShort); }
    int panelShortEasing() const { return easing(MotionFamily::panelShort); }

    // The QML animation of a motion curve: duration in milliseconds and easing type.
    static int durationMs(const MotionCurve& curve);
    static int easingType(const MotionCurve& curve);

Q_SIGNALS:
    void changed();

private:
    static QString name(std::string_view raw) { return QString::fromLatin1(raw.data(), qsizetype(raw.size())); }
    static const ThemePalette& palette();
    static const ThemeRecipe& recipe();
    static QColor color(ThemeColor ThemePalette::*member);
    int duration(MotionFamily family) const;
    int easing(MotionFamily family) const;
};

} // namespace tavrilune
