#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavrilune {

// The toolbar's icon set (the singleton `ScreenshotToolbarIcon`): the symbol each icon
// draws, by the icon's name ("colorPicker", "textSize").
class ScreenshotToolbarIcons : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ScreenshotToolbarIcon)
    QML_SINGLETON

public:
    explicit ScreenshotToolbarIcons(QObject* parent = nullptr);

    // Empty for a name the set lacks.
    Q_INVOKABLE QString systemName(const QString& icon) const;
};

} // namespace tavrilune
