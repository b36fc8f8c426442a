#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tavrilune {

// The standard edit keys as the overlay's QML sees them (the singleton
// `ScreenshotEditKeys`): the copy key by its position, with Ctrl alone.
class ScreenshotEditKeys : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ScreenshotEditKeys(QObject* parent = nullptr);

    // A key event's key, modifiers and native scan code.
    Q_INVOKABLE bool isCopy(int key, int modifiers, quint32 nativeScanCode) const;
};

} // namespace tavrilune
