#pragma once

#include <optional>
#include <utility>

#include <QQuickItem>
#include <QQuickWindow>
#include <QRect>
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

// Where the item is on the screen.
inline QRect globalRect(const QQuickItem& item) {
    return QRectF(item.mapToGlobal(QPointF(0, 0)), item.size()).toRect();
}

// Where the named item at or below `root` stands once it shows and has stopped moving;
// none when it never does.
inline std::optional<QRect> restingRect(QQuickItem& root, const QString& name) {
    std::optional<QRect> last;
    const bool rests = processUntil([&] {
        const QQuickItem* item = itemNamed(root, name);
        if (item == nullptr || !item->isVisible()) {
            return false;
        }
        const QRect now = globalRect(*item);
        return std::exchange(last, now) == now;
    });
    return rests ? last : std::nullopt;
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
