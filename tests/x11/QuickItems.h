#pragma once

#include <QQuickItem>
#include <QString>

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

} // namespace tavrilune::x11
