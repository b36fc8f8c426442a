#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tavrilune {

// The overlay's palette (the singleton `ScreenshotToolbarChrome`), read anew from the
// theme in force on every theme change: the toolbar, chips, buttons, badges and HUDs of
// the capture and the recording settings draw with it.
class ScreenshotToolbarChromeTheme : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ScreenshotToolbarChrome)
    QML_SINGLETON

    Q_PROPERTY(QColor panelFill READ panelFill NOTIFY changed FINAL)
    Q_PROPERTY(QColor panelStroke READ panelStroke NOTIFY changed FINAL)
    Q_PROPERTY(QColor label READ label NOTIFY changed FINAL)
    Q_PROPERTY(QColor secondaryLabel READ secondaryLabel NOTIFY changed FINAL)
    Q_PROPERTY(QColor buttonFill READ buttonFill NOTIFY changed FINAL)
    Q_PROPERTY(QColor chipFill READ chipFill NOTIFY changed FINAL)
    Q_PROPERTY(QColor buttonFillPressed READ buttonFillPressed NOTIFY changed FINAL)
    // Borders are clear under soft and glass chrome.
    Q_PROPERTY(QColor chipBorder READ chipBorder NOTIFY changed FINAL)
    Q_PROPERTY(QColor buttonBorder READ buttonBorder NOTIFY changed FINAL)
    Q_PROPERTY(QColor selectedButtonBorder READ selectedButtonBorder NOTIFY changed FINAL)
    // What a button's border decoration is calibrated with; an unselected tool button
    // takes its own.
    Q_PROPERTY(QColor buttonCalibration READ buttonCalibration NOTIFY changed FINAL)
    Q_PROPERTY(QColor unselectedToolCalibration READ unselectedToolCalibration NOTIFY changed FINAL)
    Q_PROPERTY(QColor controlTrack READ controlTrack NOTIFY changed FINAL)
    // Small labels are monospaced under technical, pixel and brutal chrome.
    Q_PROPERTY(bool monospacedLabels READ monospacedLabels NOTIFY changed FINAL)
    // The drop shadows of the overlay's pieces: the toolbar, the text recognition
    // popover, the colour-pick HUD, and the move badge and text field.
    Q_PROPERTY(QColor toolbarShadowColor READ toolbarShadowColor NOTIFY changed FINAL)
    Q_PROPERTY(QColor popoverShadowColor READ popoverShadowColor NOTIFY changed FINAL)
    Q_PROPERTY(QColor hudShadowColor READ hudShadowColor NOTIFY changed FINAL)
    Q_PROPERTY(QColor badgeShadowColor READ badgeShadowColor NOTIFY changed FINAL)
    Q_PROPERTY(qreal moveBadgeShadowRadius READ moveBadgeShadowRadius NOTIFY changed FINAL)
    Q_PROPERTY(qreal moveBadgeShadowX READ moveBadgeShadowX NOTIFY changed FINAL)
    Q_PROPERTY(qreal moveBadgeShadowY READ moveBadgeShadowY NOTIFY changed FINAL)
    // Maps of "radius", "x" and "y" of the shadows of the toolbar, the colour-pick panel,
    // the text field and the text recognition popover.
    Q_PROPERTY(QVariantMap toolbarShadow READ toolbarShadow NOTIFY changed FINAL)
    Q_PROPERTY(QVariantMap hudShadow READ hudShadow NOTIFY changed FINAL)
    Q_PROPERTY(QVariantMap textFieldShadow READ textFieldShadow NOTIFY changed FINAL)
    Q_PROPERTY(QVariantMap popoverShadow READ popoverShadow NOTIFY changed FINAL)
    // The option row's switch between tool groups: its length in milliseconds and its
    // curve as the control points of a cubic Bézier easing ([x1, y1, x2, y2, 1, 1]).
    Q_PROPERTY(int optionSwitchDuration READ optionSwitchDuration NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList optionSwitchCurve READ optionSwitchCurve NOTIFY changed FINAL)

public:
    explicit ScreenshotToolbarChromeTheme(QObject* parent = nullptr);

    QColor panelFill() const;
    QColor panelStroke() const;
    QColor label() const;
    QColor secondaryLabel() const;
    QColor buttonFill() const;
    QColor chipFill() const;
    QColor buttonFillPressed() const;
    QColor chipBorder() const;
    QColor buttonBorder() const;
    QColor selectedButtonBorder() const;
    QColor buttonCalibration() const;
    QColor unselectedToolCalibration() const;
    QColor controlTrack() const;
    bool monospacedLabels() const;
    QColor toolbarShadowColor() const { return shadowColor(0.45); }
    QColor popoverShadowColor() const { return shadowColor(0.4); }
    QColor hudShadowColor() const { return shadowColor(0.35); }
    QColor badgeShadowColor() const { return shadowColor(0.25); }
    qreal moveBadgeShadowRadius() const;
    qreal moveBadgeShadowX() const;
    qreal moveBadgeShadowY() const;
    QVariantMap toolbarShadow() const;
    QVariantMap hudShadow() const;
    QVariantMap textFieldShadow() const;
    QVariantMap popoverShadow() const;
    int optionSwitchDuration() const;
    QVariantList optionSwitchCurve() const;

    // The drop shadow a piece asks for under a dark theme, adjusted to the theme in force.
    Q_INVOKABLE QColor shadowColor(qreal regularOpacity) const;
    // The interface's text face (or its monospaced face) at a pixel size and a weight
    // name: "regular", "medium", "semibold", "bold", "heavy" or "black".
    Q_INVOKABLE QFont font(qreal size, const QString& weight, bool monospaced, bool italic = false) const;
    // A font asked for by its name ("Impact", "Menlo-Bold"), as this desktop draws it.
    Q_INVOKABLE QFont namedFont(const QString& name, qreal size) const;
    // The compact slider's mapping between values and the track.
    Q_INVOKABLE qreal sliderFraction(qreal value, qreal lower, qreal upper) const;
    Q_INVOKABLE qreal sliderValue(qreal x, qreal width, qreal lower, qreal upper) const;
    // The numbers beside the option sliders: a stroke width on its 1...20 scale, and a
    // value rounded to a whole number.
    Q_INVOKABLE QString strokeWidthText(qreal normalized) const;
    Q_INVOKABLE QString roundedText(qreal value) const;

Q_SIGNALS:
    void changed();
};

} // namespace tavrilune
