#pragma once

#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

#include "tests/x11/X11Application.h"

namespace tavrilune::x11 {

// The first item of that name at or below `root`, in the visual tree; null when none is.
inline QQuickItem* itemNamed(QQuickItem& root, const QString& name) {
    if (root.objectName() == name) {
        return &root;
    }
    for (QQuickItem* below : root.childItems()) {
        if (QQuickItem* found = itemNamed(*below, name)) {
            return found;
        }
    }
    return nullptr;
}

// Draws a frame of what the window's items hold now and waits until it reaches the
// server; false when none came.
inline bool frameReachesScreen(QQuickWindow& window) {
    bool swapped = false;
    const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { swapped = true; });
    window.update();
    const bool came = processUntil([&] { return swapped; });
    QObject::disconnect(connection);
    return came;
}

} // namespace tavrilune::x11
