#pragma once

#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tavrilune {

// The measures and fonts of the shared controls, as QML reads them (the singleton
// `ControlStyle`). What follows from the theme in force is a property that notifies when
// the theme changes; the invokables answer the same whatever the theme.
class ControlStyle : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ControlStyle)
    QML_SINGLETON

    // The settings kit's text scale, medium unless named otherwise.
    Q_PROPERTY(QFont kitCaptionFont READ kitCaptionFont NOTIFY changed FINAL)
    Q_PROPERTY(QFont kitFootnoteFont READ kitFootnoteFont NOTIFY changed FINAL)
    Q_PROPERTY(QFont kitFootnoteRegularFont READ kitFootnoteRegularFont NOTIFY changed FINAL)
    Q_PROPERTY(QFont kitFootnoteSemiboldFont READ kitFootnoteSemiboldFont NOTIFY changed FINAL)
    Q_PROPERTY(QFont kitCalloutFont READ kitCalloutFont NOTIFY changed FINAL)
    Q_PROPERTY(QFont kitBodyFont READ kitBodyFont NOTIFY changed FINAL)
    Q_PROPERTY(QFont kitBodyRegularFont READ kitBodyRegularFont NOTIFY changed FINAL)
    // The corners of pieces inset in a control: a segment in its picker, a stepper's
    // buttons in their frame.
    Q_PROPERTY(double segmentCorner READ segmentCorner NOTIFY changed FINAL)
    Q_PROPERTY(double stepperButtonCorner READ stepperButtonCorner NOTIFY changed FINAL)

public:
    explicit ControlStyle(QObject* parent = nullptr);

    // The settings kit's text font in the theme in force; `weight` is "regular",
    // "medium" or "semibold".
    QFont kitFont(double size, const QString& weight = QStringLiteral("medium")) const;
    QFont kitCaptionFont() const { return kitFont(10); }
    QFont kitFootnoteFont() const { return kitFont(11); }
    QFont kitFootnoteRegularFont() const { return kitFont(11, QStringLiteral("regular")); }
    QFont kitFootnoteSemiboldFont() const { return kitFont(11, QStringLiteral("semibold")); }
    QFont kitCalloutFont() const { return kitFont(12); }
    QFont kitBodyFont() const { return kitFont(13); }
    QFont kitBodyRegularFont() const { return kitFont(13, QStringLiteral("regular")); }
    double segmentCorner() const { return innerCorner(2); }
    double stepperButtonCorner() const { return innerCorner(3); }
    // The system text face in every theme (number fields, field hints); `design` is
    // "standard", "rounded" or "monospaced".
    Q_INVOKABLE QFont systemFont(double size, const QString& weight = QStringLiteral("regular"),
                                 const QString& design = QStringLiteral("standard")) const;
    // The system's monospaced face, for texts such as colour codes.
    Q_INVOKABLE QFont monospacedFont(double size, const QString& weight = QStringLiteral("regular")) const;
    // The title font of a theme picker card, from that theme's typography.
    Q_INVOKABLE QFont themeOptionTitleFont(const QString& themeId) const;
    // The control corner less `inset`, never negative.
    double innerCorner(double inset) const;

    Q_INVOKABLE int themePickerColumns(double width) const;
    Q_INVOKABLE double themePickerColumnWidth(double width) const;
    // The catalogue's theme ids in picker order.
    Q_INVOKABLE QStringList themeIds() const;
    // What a theme card draws with, from that theme whatever theme is in force: name,
    // palette colours, button chrome and corners.
    Q_INVOKABLE QVariantMap themePreview(const QString& themeId) const;

    // The position of the first value equal to `selection`, -1 when none is.
    Q_INVOKABLE int selectedIndex(const QVariantList& values, const QVariant& selection) const;
    Q_INVOKABLE QString menuChipAccessibleName(const QString& label, const QString& title) const;
    // `text` with its lines allowed to break only after a clause, at the punctuation
    // that ends one (，。；、！？ and their narrow forms): Chinese may otherwise break
    // between any two characters and Qt at any space, which cuts phrases in half beside
    // a wide control. A clause longer than its line still breaks where it must.
    Q_INVOKABLE QString keepingPhrases(const QString& text) const;
    // The same for lines `width` wide in `font`: a clause wider than that is left to the
    // text's own line rules, which keep closing punctuation (。，）」 …) off the start of a
    // line, where a clause held together would break at any character once it overflows.
    Q_INVOKABLE QString keepingPhrases(const QString& text, const QFont& font, double width) const;

Q_SIGNALS:
    void changed();
};

} // namespace tavrilune
