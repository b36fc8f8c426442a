#pragma once

#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tavrilune {

// The measures and fonts of the shared controls that follow from the theme in force,
// as QML reads them (the singleton `ControlStyle`). Its answers change with the theme,
// so bindings that call it also read Theme.revision.
class ControlStyle : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ControlStyle)
    QML_SINGLETON

public:
    explicit ControlStyle(QObject* parent = nullptr);

    // The settings kit's text font; `weight` is "regular", "medium" or "semibold".
    Q_INVOKABLE QFont kitFont(double size, const QString& weight = QStringLiteral("medium")) const;
    // The system text face in every theme (number fields, field hints); `design` is
    // "standard", "rounded" or "monospaced".
    Q_INVOKABLE QFont systemFont(double size, const QString& weight = QStringLiteral("regular"),
                                 const QString& design = QStringLiteral("standard")) const;
    // The system's monospaced face, for texts such as colour codes.
    Q_INVOKABLE QFont monospacedFont(double size, const QString& weight = QStringLiteral("regular")) const;
    // The title font of a theme picker card, from that theme's typography.
    Q_INVOKABLE QFont themeOptionTitleFont(const QString& themeId) const;
    // The control corner less `inset`, never negative.
    Q_INVOKABLE double innerCorner(double inset) const;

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
};

} // namespace tavrilune
